// The toolbar layout of the main frame without windows: editing, the stored text and
// the refusal of stored texts that are damaged or name what the frame does not have.
#include <gtest/gtest.h>

#include "collector/shell/app/core/ToolbarLayout.h"
#include "platform/text.h"

namespace {

const std::vector<int> kStandard = {1, 2, 3, 0, 4};
const std::set<int> kKnown = {1, 2, 3, 4, 5, 6, 7};
const std::set<std::wstring> kPanes = {L"pane1000", L"documents"};
const std::wstring kPaneLayout =
    L"layout2|name=pane1000;caption=K\\|V\\;D;state=2044;dir=4;layer=0;row=0;pos=0;prop=100000;bestw=260;"
    L"besth=200;minw=120;minh=60;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|"
    L"name=toolbar129;caption=표준;state=2106108;dir=1;layer=10;row=0;pos=0;prop=100000;bestw=400;besth=40;"
    L"minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|"
    L"name=documents;caption=;state=768;dir=5;layer=0;row=0;pos=0;prop=100000;bestw=-1;besth=-1;minw=-1;"
    L"minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|dock_size(4,0,0)=262|";

// The same layout as the toolkit's reader gets it: no captions, nothing escaped.
const std::wstring kReaderLayout =
    L"layout2|name=pane1000;state=2044;dir=4;layer=0;row=0;pos=0;prop=100000;bestw=260;"
    L"besth=200;minw=120;minh=60;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|"
    L"name=toolbar129;state=2106108;dir=1;layer=10;row=0;pos=0;prop=100000;bestw=400;besth=40;"
    L"minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|"
    L"name=documents;state=768;dir=5;layer=0;row=0;pos=0;prop=100000;bestw=-1;besth=-1;minw=-1;"
    L"minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|dock_size(4,0,0)=262|";

ToolbarLayout Fresh() { return ToolbarLayout(kStandard, kKnown); }

TEST(ToolbarLayout, CustomisedToolbarsSurviveTheStoredText) {
  ToolbarLayout layout = Fresh();
  EXPECT_TRUE(layout.IsDefault());
  EXPECT_TRUE(layout.RemoveCommand(kStandardToolbarId, 2));
  int mine = layout.AddUserToolbar(L"  내 도구 ~:,% 모음 ");
  ASSERT_EQ(mine, kFirstUserToolbarId);
  EXPECT_TRUE(layout.InsertCommand(mine, 99, 6));
  EXPECT_TRUE(layout.InsertCommand(mine, 0, 5));
  EXPECT_TRUE(layout.SetVisible(kStandardToolbarId, false));
  EXPECT_FALSE(layout.IsDefault());

  std::wstring text = layout.Serialize(kPaneLayout);
  ToolbarLayout back = Fresh();
  std::wstring panes;
  ASSERT_TRUE(back.Parse(text, kPanes, panes)) << text;
  EXPECT_EQ(panes, kReaderLayout);
  ASSERT_EQ(back.Toolbars().size(), 2u);
  EXPECT_EQ(back.Toolbars()[0], (ToolbarSpec{kStandardToolbarId, L"표준", {1, 3, 0, 4}, false}));
  EXPECT_EQ(back.Toolbars()[1], (ToolbarSpec{kFirstUserToolbarId, L"내 도구 ~:,% 모음", {5, 6}, true}));
  // The default layout round-trips too.
  ToolbarLayout plain = Fresh();
  ASSERT_TRUE(plain.Parse(Fresh().Serialize(kPaneLayout), kPanes, panes));
  EXPECT_TRUE(plain.IsDefault());
}

TEST(ToolbarLayout, EditingKeepsTheRulesOfTheToolbars) {
  ToolbarLayout layout = Fresh();
  // Ten toolbars of the user's own at most, under the lowest free id; names unique.
  EXPECT_EQ(layout.AddUserToolbar(L" "), 0);
  EXPECT_EQ(layout.AddUserToolbar(L"표준"), 0);
  for (int i = 0; i < kMaxUserToolbars; ++i) {
    EXPECT_EQ(layout.NextUserToolbarName(), L"사용자 지정 " + std::to_wstring(i + 1));
    EXPECT_EQ(layout.AddUserToolbar(layout.NextUserToolbarName()), kFirstUserToolbarId + i);
  }
  EXPECT_EQ(layout.AddUserToolbar(L"열한째"), 0);
  EXPECT_TRUE(layout.Remove(kFirstUserToolbarId + 3));
  EXPECT_EQ(layout.AddUserToolbar(L"다시"), kFirstUserToolbarId + 3);

  // The standard toolbar is neither renamed nor deleted; a name in use is refused.
  EXPECT_FALSE(layout.Rename(kStandardToolbarId, L"기본"));
  EXPECT_FALSE(layout.Remove(kStandardToolbarId));
  EXPECT_FALSE(layout.Rename(kFirstUserToolbarId, L"다시"));
  EXPECT_FALSE(layout.Rename(kFirstUserToolbarId, L"  "));
  EXPECT_TRUE(layout.Rename(kFirstUserToolbarId, L" 새 이름 "));
  EXPECT_EQ(layout.Find(kFirstUserToolbarId)->name, L"새 이름");

  // Only known commands; moves and removals by position.
  EXPECT_FALSE(layout.InsertCommand(kFirstUserToolbarId, 0, 99));
  EXPECT_TRUE(layout.InsertCommand(kFirstUserToolbarId, 0, 7));
  EXPECT_TRUE(layout.InsertCommand(kFirstUserToolbarId, 1, kToolSeparator));
  EXPECT_TRUE(layout.InsertCommand(kFirstUserToolbarId, 2, 1));
  EXPECT_TRUE(layout.Move(kFirstUserToolbarId, 2, 0));
  EXPECT_FALSE(layout.Move(kFirstUserToolbarId, 3, 0));
  EXPECT_EQ(layout.Find(kFirstUserToolbarId)->commands, (std::vector<int>{1, 7, 0}));
  EXPECT_FALSE(layout.RemoveCommand(kFirstUserToolbarId, 5));
  EXPECT_TRUE(layout.RemoveAt(kFirstUserToolbarId, 2));

  // Resets: one toolbar, then everything back to the default.
  EXPECT_TRUE(layout.RemoveCommand(kStandardToolbarId, 4));
  EXPECT_TRUE(layout.ResetToolbar(kStandardToolbarId));
  EXPECT_EQ(layout.Find(kStandardToolbarId)->commands, kStandard);
  EXPECT_TRUE(layout.ResetToolbar(kFirstUserToolbarId));
  EXPECT_TRUE(layout.Find(kFirstUserToolbarId)->commands.empty());
  layout.Reset();
  EXPECT_TRUE(layout.IsDefault());
}

TEST(ToolbarLayout, DamagedOrForeignStoredTextsAreRefusedWhole) {
  ToolbarLayout custom = Fresh();
  custom.AddUserToolbar(L"내 것");
  custom.InsertCommand(kFirstUserToolbarId, 0, 5);
  const std::wstring good = custom.Serialize(kPaneLayout);
  auto with = [&](const std::wstring& from, const std::wstring& to) {
    std::wstring t = good;
    std::size_t at = t.find(from);
    EXPECT_NE(at, std::wstring::npos) << from;
    return t.replace(at, from.size(), to);
  };
  const std::pair<const char*, std::wstring> cases[] = {
      {"empty", L""},
      {"garbage", L"\x01\x02 zz~~~~"},
      {"the toolkit's own layout of an older version", kPaneLayout},
      {"other version mark", with(L"kex-layout/1", L"kex-layout/2")},
      {"a command the frame does not have", with(L":1,2,3,0,4~", L":1,2,77,0,4~")},
      {"a command that is no number", with(L":1,2,3,0,4~", L":1,2,x,0,4~")},
      {"a toolbar id outside the range", with(L"tb:59432:", L"tb:59442:")},
      {"the standard toolbar twice", with(L"tb:59432:1:내 것", L"tb:129:1:내 것")},
      {"two toolbars of one name", with(L"내 것", L"표준")},
      {"a blank name", with(L"내 것", L" ")},
      {"an escape never written", with(L"내 것", L"%41")},
      {"a bad escape", with(L"내 것", L"%7")},
      {"a visibility flag of 2", with(L"tb:129:1", L"tb:129:2")},
      {"no standard toolbar", with(L"tb:129:1:표준:1,2,3,0,4", L"tb:59433:1:표준:1,2,3,0,4")},
      {"a pane the frame does not have", with(L"name=pane1000", L"name=pane9999")},
      {"a pane of the frame missing", with(L"name=documents", L"name=toolbar59432")},
      {"a toolbar that is not stored", with(L"name=toolbar129", L"name=toolbar59433")},
      {"a pane layout field that is no number", with(L"bestw=260", L"bestw=26O")},
      {"a pane layout field the toolkit never writes", with(L"bestw=260", L"evil=260")},
      {"a dock size cut short", with(L"dock_size(4%2C0%2C0)=262", L"dock_size(4%2C0)=262")},
      {"a record after the end", good + L"~tb:59433:1:x:"},
      {"a dock direction there is not", with(L"dir=4", L"dir=9")},
      {"a size beyond any screen", with(L"bestw=260", L"bestw=2147483647")},
      {"a field twice", with(L"bestw=260", L"bestw=260;bestw=261")},
  };
  for (const auto& [what, text] : cases) {
    ToolbarLayout layout = Fresh();
    std::wstring panes = L"unchanged";
    EXPECT_FALSE(layout.Parse(text, kPanes, panes)) << what;
    EXPECT_TRUE(layout.IsDefault()) << what;
    EXPECT_EQ(panes, L"unchanged") << what;
  }
  // Cut off anywhere, the text is refused.
  for (std::size_t n = 0; n < good.size(); ++n) {
    ToolbarLayout layout = Fresh();
    std::wstring panes;
    EXPECT_FALSE(layout.Parse(good.substr(0, n), kPanes, panes)) << n;
  }
  ToolbarLayout layout = Fresh();
  std::wstring panes;
  EXPECT_TRUE(layout.Parse(good, kPanes, panes));
}

}  // namespace

// Any name a user can type, the characters the stored texts separate with among it,
// reads back; the toolkit's reader never sees it (its captions are left out, and its
// reader splits a record at an escaped ';').
TEST(ToolbarLayout, NamesWithTheSeparatorsOfTheStoredTextsReadBack) {
  const std::wstring names[] = {L"a;b", L"a|b", L"a=b", L"[a]", L"a\\", L"a\\;b", L"~:,%", L"\"a\" 'b'", L"x\x07y"};
  for (const auto& name : names) {
    SCOPED_TRACE(testing::Message() << "name " << plat::ToUtf8(name));
    ToolbarLayout layout = Fresh();
    ASSERT_EQ(layout.AddUserToolbar(name), kFirstUserToolbarId);
    // The pane layout as the toolkit writes it with the name as the pane's caption.
    std::wstring caption;
    for (wchar_t c : name) caption += (c == L';' || c == L'|') ? std::wstring{L'\\', c} : std::wstring(1, c);
    std::wstring withCaption = kPaneLayout;
    withCaption.insert(withCaption.size() - std::wstring(L"dock_size(4,0,0)=262|").size(),
                       L"name=toolbar59432;caption=" + caption + L";state=2106108;dir=1;layer=10;row=1;pos=0|");
    ToolbarLayout back = Fresh();
    std::wstring panes;
    ASSERT_TRUE(back.Parse(layout.Serialize(withCaption), kPanes, panes));
    EXPECT_EQ(back.Find(kFirstUserToolbarId)->name, name);
    EXPECT_EQ(panes.find(L"caption"), std::wstring::npos);
    EXPECT_EQ(panes.find(L'\\'), std::wstring::npos);
    EXPECT_NE(panes.find(L"|name=toolbar59432;"), std::wstring::npos) << plat::ToUtf8(panes);
  }
}

TEST(ToolbarLayout, CommandsAreStoredByTheirNumbersNotTheirIds) {
  // Command 3 has a number of its own (as a command lowered for the toolkit has).
  constexpr int (*number)(int) = [](int id) { return id == 3 ? 32800 : id; };
  ToolbarLayout layout(kStandard, kKnown, number);
  const std::wstring text = layout.Serialize(kPaneLayout);
  EXPECT_NE(text.find(L":1,2,32800,0,4~"), std::wstring::npos) << text;
  ToolbarLayout back(kStandard, kKnown, number);
  std::wstring panes;
  ASSERT_TRUE(back.Parse(text, kPanes, panes));
  EXPECT_EQ(back.Find(kStandardToolbarId)->commands, kStandard);
  // The id in place of the number names nothing: the text is refused whole.
  std::wstring byId = text;
  byId.replace(byId.find(L"32800"), 5, L"3");
  EXPECT_FALSE(back.Parse(byId, kPanes, panes));
}
