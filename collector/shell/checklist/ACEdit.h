// The auto-complete edit: a single-line edit that shows, while the user types, a
// drop-down of the words of its word list that match the text (Hangul-aware, see
// core/HangulMatch.h), the matched part of each word in colour. Up, Down, Page Up,
// Page Down, Home and End and the mouse copy a word into the edit; Return and Escape
// close an open drop-down without reaching the dialog. The edit tells its parent of
// every change by EVT_AUTOCOMPLETE_UPDATE, processed at once (never queued).
//
// Input methods commit Hangul per syllable: the edit matches on its value (committed
// text), which is what the toolkit reports as the text changes.
#pragma once

#include <string>
#include <vector>

#include "collector/shell/checklist/core/HangulMatch.h"
#include "platform/wx/wxpch.h"

#include <wx/popupwin.h>
#include <wx/scrolbar.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

// The notification of an auto-complete edit to its parent: GetInt() is the wParam of
// the message UM_AUTOCOMPLETE_UPDATE (kAcTextChanged or kAcWordTaken), GetId() the
// edit's control id.
wxDECLARE_EVENT(EVT_AUTOCOMPLETE_UPDATE, wxCommandEvent);
inline constexpr int UM_AUTOCOMPLETE_UPDATE = 0x0400 + 1200;
inline constexpr int kAcTextChanged = 0x400;
inline constexpr int kAcWordTaken = 0x100;
inline constexpr int kAcListId = 1000;

class CACEdit;

// The drop-down: a pop-up under the edit that never takes the focus.
class CACListWnd : public wxPopupWindow {
 public:
  CACListWnd(wxWindow* parent, CACEdit* edit);
  ~CACListWnd() override;

  void Init(CACEdit* edit);
  // Replaces the words that can be offered (sorted by the caller with SortStringArray).
  void SetSearchList(std::vector<std::wstring> words);
  const std::vector<std::wstring>& SearchList() const { return m_words.Words(); }
  // Empties the words and the matches.
  void ClearLists();
  // Matches text against the words after position `after` (-1: all); shows the
  // drop-down under the edit with the matches, or hides it. -1 when nothing could be
  // searched (no edit, start beyond the words, empty text), else 1.
  int FindString(int after, const std::wstring& text);
  // The selected word; word 0 when no row (or no valid row) is selected; "" when empty.
  std::wstring GetString() const;
  std::wstring GetNextString(autocomplete::NavKey key);
  // Scrolls until row is visible; false when it already was.
  bool EnsureVisible(int row, bool animate);
  // The row under a client point (it becomes the selection), -1 for none.
  int HitTest(const wxPoint& pt);
  void HideList();
  bool IsListShown() const { return IsShown(); }

  const std::vector<std::wstring>& DisplayList() const { return m_displayList; }
  int SelectedRow() const { return m_nSelItem; }
  int TopIndex() const { return m_nTopIndex; }
  int ItemHeight() const { return m_nItemHeight; }
  bool ScrollBarShown() const { return m_vertBar && m_vertBar->IsShown(); }
  bool HasUserSize() const { return !m_rcUserSize.IsEmpty(); }
  // A size as the user would give it with the grip (kept for later searches).
  void SetUserSize(const wxSize& size);

  std::wstring m_strTyped;
  wxColour m_clrMatch{0, 128, 198};
  wxColour m_clrSelected{250, 230, 250};

 private:
  void Place();
  void UpdateScrollBar();
  void ShowList();
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnScroll(wxScrollEvent& event);
  void OnWatch(wxTimerEvent& event);
  void OnActivateApp(wxActivateEvent& event);
  wxRect ParentRect() const;
  wxRect GripRect() const;
  wxSize MinimumSize() const;

  CACEdit* m_pEdit = nullptr;
  autocomplete::WordList m_words;
  std::vector<std::wstring> m_displayList;
  wxScrollBar* m_vertBar = nullptr;
  wxRect m_rcUserSize;
  wxRect m_rcParent;
  wxTimer m_timer;
  wxTimer m_hideTimer;
  int m_nTopIndex = 0;
  int m_nCount = 0;
  int m_nItemHeight = 16;
  int m_nVisibleItems = 0;
  int m_nSelItem = -1;
  bool m_sizing = false;
  wxPoint m_sizingFrom;
  wxSize m_sizingStart;
};

class CACEdit : public wxTextCtrl {
 public:
  CACEdit(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
          long style = 0);
  ~CACEdit() override;

  // Creates the drop-down; the edit works from then on. True once it works.
  bool Init();
  bool IsActive() const { return m_nType != -1; }
  CACListWnd& List() { return *m_list; }

  // The key handler: key is a toolkit key code; fromList: the drop-down asks (a click),
  // so the selected word is taken as it stands. True when the key was consumed.
  bool HandleKey(int key, bool fromList);
  // The drop-down's notification (kAcWordTaken: a word was clicked).
  void OnListNotify(int code);

  std::wstring m_strText;
  int m_bNavigated = 0;
  int m_bSettingText = 0;
  int m_nType = -1;

 private:
  void OnChange(wxCommandEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnEnter(wxCommandEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  void Notify(int code);

  CACListWnd* m_list = nullptr;
};
