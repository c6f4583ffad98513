#include "collector/shell/net/SettingDlg.h"

#include <wx/statline.h>

#include "collector/res/CollectorResource.h"

using namespace res;

namespace {
struct Box {
  int id;
  const wchar_t* label;
  int SettingValues::*value;
  bool shown;
};
const Box kBoxes[] = {
    {IDC_SETTING_IS_DETAIL, L"정밀점검", &SettingValues::IsDetail, true},
    {IDC_SETTING_IS_CLOSE, L"점검 후 종료", &SettingValues::IsClose, true},
    {IDC_SETTING_IS_EXIST, L"중복처리", &SettingValues::IsExist, true},
    {IDC_SETTING_STRAIGHT, L"Kestralux Agent 실행시 바로 점검 시작", &SettingValues::Straight, true},
    {IDC_SETTING_PACKAGING, L"점검 후 패키징", &SettingValues::Packaging, true},
    {IDC_SETTING_IS_FONT, L"폰트검색", &SettingValues::IsFont, false},
    {IDC_SETTING_IS_FONT_ONLY, L"폰트만 검색", &SettingValues::IsFontOnly, false},
    {IDC_SETTING_HASH_COMPARE, L"Hash 비교", &SettingValues::HashCompare, false},
    {IDC_SETTING_MONITORING_LOG, L"모니터링 로그 기록", &SettingValues::MonitoringLog, false},
};
}  // namespace

CSettingDlg::CSettingDlg(wxWindow* parent, const std::wstring& iniPath)
    : wxDialog(parent, IDD_SETTING, wxString(L"환경설정")), m_iniPath(iniPath) {
  m_values.Read(iniPath);
  OnInitDialog();
}

wxCheckBox* CSettingDlg::Check(int id) const { return static_cast<wxCheckBox*>(FindWindow(id)); }

void CSettingDlg::OnInitDialog() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* options = new wxStaticBoxSizer(wxVERTICAL, this, wxString(L"점검 옵션"));
  options->GetStaticBox()->SetId(IDC_SETTING_OPTIONS_GROUP);
  for (const Box& b : kBoxes) {
    auto* box = new wxCheckBox(options->GetStaticBox(), b.id, wxString(b.label));
    // GTK draws a box's label up to the end of its best width, and the group's border
    // follows right after: the longest label would touch it. Room of two characters.
    box->SetMinSize(box->GetBestSize() + wxSize(2 * box->GetCharWidth(), 0));
    options->Add(box, 0, wxALL, 4);
    // The font boxes, the hash comparison and the monitoring log stay hidden.
    box->Show(b.shown);
  }
  top->Add(options, 0, wxEXPAND | wxALL, 8);

  // The result documents' defaults: kept, hidden.
  auto* rst = new wxStaticBoxSizer(wxVERTICAL, this, wxString(L"점검결과 기본 정보"));
  rst->GetStaticBox()->SetId(IDC_SETTING_RST_GROUP);
  auto* grid = new wxFlexGridSizer(2, 4, 4);
  auto addChoice = [&](const wchar_t* label, int id, const std::vector<std::wstring>& items) {
    grid->Add(new wxStaticText(rst->GetStaticBox(), wxID_ANY, wxString(label)), 0, wxALIGN_CENTER_VERTICAL);
    wxArrayString a;
    for (const auto& i : items) a.Add(wxString(i));
    grid->Add(new wxChoice(rst->GetStaticBox(), id, wxDefaultPosition, wxDefaultSize, a), 1, wxEXPAND);
  };
  addChoice(L"지역 :", IDC_SETTING_AREA, AreaChoices());
  addChoice(L"단속형태 :", IDC_SETTING_REGU_FORM, ReguFormChoices());
  addChoice(L"주관기관 :", IDC_SETTING_REGU_ORGAN, ReguOrganChoices());
  grid->Add(new wxStaticText(rst->GetStaticBox(), wxID_ANY, wxString(L"단속자 :")), 0, wxALIGN_CENTER_VERTICAL);
  auto* regulator = new wxTextCtrl(rst->GetStaticBox(), IDC_SETTING_REGULATOR);
  regulator->SetMaxLength(kRegulatorMaxChars);
  grid->Add(regulator, 1, wxEXPAND);
  rst->Add(grid, 1, wxEXPAND | wxALL, 4);
  top->Add(rst, 0, wxEXPAND | wxALL, 8);
  top->Hide(rst);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, wxID_OK, wxString(L"저 장")), 0, wxRIGHT, 8);
  buttons->Add(new wxButton(this, wxID_CANCEL, wxString(L"취 소")), 0);
  top->Add(buttons, 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);
  CentreOnParent();

  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBnClickedClose(); }, IDC_SETTING_IS_CLOSE);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
  TransferToControls();
}

void CSettingDlg::TransferToControls() {
  for (const Box& b : kBoxes) Check(b.id)->SetValue(m_values.*b.value != 0);
  // A stored index the list does not hold selects nothing; the value itself is kept.
  auto select = [this](int id, int index) {
    auto* c = static_cast<wxChoice*>(FindWindow(id));
    c->SetSelection(index >= 0 && index < static_cast<int>(c->GetCount()) ? index : wxNOT_FOUND);
  };
  select(IDC_SETTING_AREA, m_values.Area);
  select(IDC_SETTING_REGU_FORM, m_values.ReguForm);
  select(IDC_SETTING_REGU_ORGAN, m_values.ReguOrgan);
  static_cast<wxTextCtrl*>(FindWindow(IDC_SETTING_REGULATOR))->ChangeValue(wxString(m_values.Regulator));
  UpdatePackagingEnable();
}

void CSettingDlg::TransferFromControls() {
  for (const Box& b : kBoxes) {
    wxCheckBox* box = Check(b.id);
    // A hidden box cannot have changed: its value stays exactly as read (a stored 2
    // remains 2).
    if (box->IsShown() && box->GetValue() != (m_values.*b.value != 0)) m_values.*b.value = box->GetValue() ? 1 : 0;
  }
  // The combo boxes and the edit field are hidden: their values stay as read.
  UpdatePackagingEnable();
}

void CSettingDlg::UpdatePackagingEnable() {
  Check(IDC_SETTING_PACKAGING)->Enable(!Check(IDC_SETTING_IS_CLOSE)->GetValue());
}

void CSettingDlg::OnBnClickedClose() {
  if (Check(IDC_SETTING_IS_CLOSE)->GetValue()) Check(IDC_SETTING_PACKAGING)->SetValue(false);
  UpdatePackagingEnable();
}

void CSettingDlg::OnOK() {
  TransferFromControls();
  m_values.Write(m_iniPath);
  EndModal(wxID_OK);
}
