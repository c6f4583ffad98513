// What the main frame keeps in the workspace besides its toolbars, without windows: the
// keyboard and context-menu managers (editing, the stored texts read back equal, damaged
// or foreign texts refused whole) and the frame's placement.
#include <gtest/gtest.h>

#include "platform/text.h"

#include "collector/shell/app/core/ContextMenus.h"
#include "collector/shell/app/core/FramePlacement.h"
#include "collector/shell/app/core/KeyTable.h"

namespace {

// A small frame table: copy on Ctrl+C and Ctrl+Insert, open on Ctrl+O, next pane on F6;
// command 32800 is stored as itself, command 3 (a lowered id) as 32801.
const std::vector<KeyBinding> kDefaults = {
    {kKeyCtrl, L"C", 10}, {kKeyCtrl, L"Insert", 10}, {kKeyCtrl, L"O", 11}, {0, L"F6", 12}};
// Ids 3 and 20 are known but have no default key, so the tests can give them one; an id left out
// of this set, such as 99, is refused by Assign.
const std::set<int> kKnown = {10, 11, 12, 3, 20};
// Because id 3 and its stored number differ, the tests can tell whether a text holds ids or stored
// numbers.
int Number(int id) { return id == 3 ? 32801 : id; }

// The table that writes a text and the one that reads it both come from here, so they share
// defaults, known commands and numbering.
KeyTable Fresh() { return KeyTable(kDefaults, kKnown, Number); }

TEST(KeyTable, AssignedAndRemovedKeysSurviveTheStoredText) {
  KeyTable keys = Fresh();
  EXPECT_TRUE(keys.IsDefault());
  EXPECT_TRUE(keys.Assign(3, kKeyCtrl | kKeyShift, L"K"));
  EXPECT_TRUE(keys.Assign(20, kKeyAlt, L"F12"));
  EXPECT_TRUE(keys.Remove(10, kKeyCtrl, L"Insert"));
  EXPECT_FALSE(keys.Remove(10, kKeyCtrl, L"Insert"));
  // A key in use moves to the command it is assigned to.
  EXPECT_TRUE(keys.Assign(20, kKeyCtrl, L"O"));
  EXPECT_EQ(keys.CommandOf(kKeyCtrl, L"O"), 20);
  // Ctrl+O was the only key of command 11, so the move leaves it with none, while command 20 now
  // has Alt+F12 and Ctrl+O.
  EXPECT_TRUE(keys.KeysOf(11).empty());
  EXPECT_EQ(keys.KeysOf(20).size(), 2u);
  EXPECT_FALSE(keys.IsDefault());

  const std::wstring text = keys.Serialize();
  EXPECT_NE(text.find(L":K:32801~"), std::wstring::npos) << text;
  KeyTable back = Fresh();
  ASSERT_TRUE(back.Parse(text)) << text;
  EXPECT_EQ(back.Keys(), keys.Keys());
  EXPECT_EQ(back.Serialize(), text);
  // Every key removed is a table too; the default reads back as the default.
  KeyTable none = Fresh();
  // The loop walks the constant defaults and not the table's own keys, which Remove changes as it
  // goes.
  for (const auto& k : kDefaults) none.Remove(k.command, k.modifiers, k.key);
  // The reading table still holds the customised keys here, so ending up empty shows that Parse
  // replaces the keys instead of adding to them.
  ASSERT_TRUE(back.Parse(none.Serialize()));
  EXPECT_TRUE(back.Keys().empty());
  ASSERT_TRUE(back.Parse(Fresh().Serialize()));
  EXPECT_TRUE(back.IsDefault());
  back.Assign(11, kKeyCtrl, L"P");
  back.Reset();
  EXPECT_TRUE(back.IsDefault());
}

TEST(KeyTable, OnlyKeysThatCannotBeTypedBecomeShortcuts) {
  // Without Ctrl or Alt, F1 to F24 pass, and Delete and Insert pass with Shift. Ctrl does not make
  // up for a key name outside the table: letters are written as capitals, so Ctrl with a small a
  // is refused. Modifier values outside the three flags, 8 and -1, are refused even with a key
  // that is otherwise good.
  const std::tuple<int, const wchar_t*, bool> cases[] = {
      {kKeyCtrl, L"A", true},          {kKeyAlt, L"Backspace", true},  {0, L"F1", true},
      {kKeyShift, L"F24", true},       {kKeyShift, L"Delete", true},   {kKeyShift, L"Insert", true},
      {0, L"A", false},                {kKeyShift, L"A", false},       {0, L"Delete", false},
      {0, L"Enter", false},            {kKeyShift, L"Tab", false},     {0, L"F25", false},
      {kKeyCtrl, L"F0", false},        {kKeyCtrl, L"a", false},        {kKeyCtrl, L"", false},
      {kKeyCtrl, L"Ctrl", false},      {8, L"A", false},               {-1, L"F2", false},
  };
  for (const auto& [modifiers, key, ok] : cases) {
    EXPECT_EQ(KeyTable::CanBeShortcut(modifiers, key), ok) << modifiers << " " << key;
    // Command 20 is known, so the key alone decides, and Assign must apply the same rule as
    // CanBeShortcut.
    KeyTable keys = Fresh();
    EXPECT_EQ(keys.Assign(20, modifiers, key), ok) << modifiers << " " << key;
  }
  KeyTable keys = Fresh();
  EXPECT_FALSE(keys.Assign(99, kKeyCtrl, L"Q"));  // no such command
  EXPECT_EQ(KeyTable::KeyText(kKeyCtrl | kKeyShift | kKeyAlt, L"F6"), L"Ctrl+Alt+Shift+F6");
}

TEST(KeyTable, DamagedOrForeignStoredTextsAreRefusedWhole) {
  KeyTable custom = Fresh();
  custom.Assign(3, kKeyCtrl, L"K");
  const std::wstring good = custom.Serialize();
  // Changes the first occurrence in a copy of the good text. The check names a missing piece
  // before replace throws on the npos position.
  auto with = [&](const std::wstring& from, const std::wstring& to) {
    std::wstring t = good;
    std::size_t at = t.find(from);
    EXPECT_NE(at, std::wstring::npos) << from;
    return t.replace(at, from.size(), to);
  };
  // A record is modifiers, key and stored number, so Ctrl+K for command 3 reads 2:K:32801. Most
  // cases spoil one part of it: 2:O clashes with the default Ctrl+O of command 11. The last case
  // adds a record that would be good in itself, Ctrl+J for command 11, and is wrong only by
  // standing after the end.
  const std::pair<const char*, std::wstring> cases[] = {
      {"empty", L""},
      {"garbage", L"\x01~~:~end"},
      {"other version mark", with(L"kex-keys/1", L"kex-keys/2")},
      {"a command the frame does not have", with(L"2:K:32801", L"2:K:77")},
      {"a command by its id", with(L"2:K:32801", L"2:K:3")},
      {"a key that can be typed", with(L"2:K:32801", L"0:K:32801")},
      {"a key the table does not know", with(L"2:K:32801", L"2:Pause:32801")},
      {"modifiers that are no number", with(L"2:K:32801", L"x:K:32801")},
      {"a key twice", with(L"2:K:32801", L"2:O:32801")},
      {"a field too many", with(L"2:K:32801", L"2:K:32801:1")},
      {"a record after the end", good + L"~2:J:11"},
  };
  for (const auto& [what, text] : cases) {
    KeyTable keys = Fresh();
    EXPECT_FALSE(keys.Parse(text)) << what;
    EXPECT_TRUE(keys.IsDefault()) << what;
  }
  // Each shorter beginning of the good text, from nothing to one character missing, must fail, so
  // a cut inside the closing mark is noticed too.
  for (std::size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(Fresh().Parse(good.substr(0, n))) << n;
}

// The panes' menu: refresh, open, delete, a separator, aggregate, aggregate all.
const std::vector<MenuEntry> kFileView = {{32782, L"목록 갱신"}, {26801, L"열기"}, {26799, L"삭제"},
                                          {0, L""},          {26800, L"취합"}, {32803, L"전체 취합"}};

// Menus must be registered before a text is parsed, as a text naming an unregistered menu is
// refused. The two share no command, so command 1 is foreign to FILEVIEW.
ContextMenus Registered() {
  ContextMenus menus;
  EXPECT_TRUE(menus.Register(L"FILEVIEW", kFileView));
  EXPECT_TRUE(menus.Register(L"OTHER", {{1, L"one"}, {2, L"two"}}));
  return menus;
}

TEST(ContextMenus, ArrangedMenusSurviveTheStoredText) {
  ContextMenus menus = Registered();
  EXPECT_TRUE(menus.IsDefault());
  EXPECT_FALSE(menus.Register(L"FILE VIEW", kFileView));
  EXPECT_EQ(menus.Names(), (std::vector<std::wstring>{L"FILEVIEW", L"OTHER"}));
  EXPECT_EQ(menus.Text(L"FILEVIEW", 26799), L"삭제");
  // 삭제 moved to the top, the separator and 전체 취합 taken off.
  EXPECT_TRUE(menus.Move(L"FILEVIEW", 2, 0));
  // After the move the order is 26799, 32782, 26801, separator, 26800, 32803. Taking off position
  // 3 shifts 전체 취합 from 5 to 4, and once that is gone position 4 is past the end.
  EXPECT_TRUE(menus.RemoveAt(L"FILEVIEW", 3));
  EXPECT_TRUE(menus.RemoveAt(L"FILEVIEW", 4));
  EXPECT_FALSE(menus.RemoveAt(L"FILEVIEW", 4));
  EXPECT_FALSE(menus.Move(L"NONE", 0, 1));
  EXPECT_EQ(menus.Commands(L"FILEVIEW"), (std::vector<int>{26799, 32782, 26801, 26800}));
  EXPECT_TRUE(menus.RemoveAt(L"OTHER", 0));
  // The second entry has slid to position 0, so the same call again empties the menu.
  EXPECT_TRUE(menus.RemoveAt(L"OTHER", 0));

  const std::wstring text = menus.Serialize();
  ContextMenus back = Registered();
  ASSERT_TRUE(back.Parse(text)) << text;
  EXPECT_EQ(back.Commands(L"FILEVIEW"), menus.Commands(L"FILEVIEW"));
  // An emptied menu has to be stored as empty, since a menu the text leaves out comes back with
  // its shipped entries.
  EXPECT_TRUE(back.Commands(L"OTHER").empty());
  EXPECT_EQ(back.Serialize(), text);
  // One menu back as shipped, then all.
  EXPECT_TRUE(back.Reset(L"OTHER"));
  EXPECT_EQ(back.Commands(L"OTHER"), (std::vector<int>{1, 2}));
  back.ResetAll();
  EXPECT_TRUE(back.IsDefault());
  // A text naming one menu leaves the others as shipped.
  ContextMenus one = Registered();
  // OTHER is changed first, so the parse has something to put back.
  one.RemoveAt(L"OTHER", 0);
  ASSERT_TRUE(one.Parse(L"kex-menus/1~FILEVIEW:26801~end"));
  EXPECT_EQ(one.Commands(L"FILEVIEW"), std::vector<int>{26801});
  EXPECT_EQ(one.Commands(L"OTHER"), (std::vector<int>{1, 2}));
}

TEST(ContextMenus, DamagedOrForeignStoredTextsAreRefusedWhole) {
  // Separators are stored as 0 and may repeat only as often as the menu shipped them: FILEVIEW has
  // one, so two are refused. The garbage case has a good head and end with empty records between.
  const std::pair<const char*, std::wstring> cases[] = {
      {"empty", L""},
      {"garbage", L"kex-menus/1~~~end"},
      {"other version mark", L"kex-menus/2~FILEVIEW:26801~end"},
      {"a menu not registered", L"kex-menus/1~EDITVIEW:26801~end"},
      {"a menu twice", L"kex-menus/1~FILEVIEW:26801~FILEVIEW:26799~end"},
      {"a command of another menu", L"kex-menus/1~FILEVIEW:26801,1~end"},
      {"a command twice", L"kex-menus/1~FILEVIEW:26801,26801~end"},
      {"more separators than shipped", L"kex-menus/1~FILEVIEW:26801,0,0~end"},
      {"a command that is no number", L"kex-menus/1~FILEVIEW:26801,x~end"},
      {"no end", L"kex-menus/1~FILEVIEW:26801"},
  };
  for (const auto& [what, text] : cases) {
    ContextMenus menus = Registered();
    // An arrangement other than the default shows that a refused text leaves the menus as they
    // were and does not reset them.
    menus.RemoveAt(L"OTHER", 0);
    EXPECT_FALSE(menus.Parse(text)) << what;
    EXPECT_EQ(menus.Commands(L"OTHER"), std::vector<int>{2}) << what;
  }
}

TEST(FramePlacement, StoredPlacementsReadBackAndFitTheScreen) {
  const FramePlacement maximised{30, 40, 900, 600, true};
  FramePlacement back;
  ASSERT_TRUE(ParseFramePlacement(FormatFramePlacement(maximised), back));
  EXPECT_EQ(back, maximised);
  // The text of earlier runs: four numbers, never maximised.
  ASSERT_TRUE(ParseFramePlacement(L"-5,10,1000,700", back));
  // A negative position is accepted, but the next cases refuse a width of 399, a height of 299, a
  // fifth field of 2, a space and a number too large to hold.
  EXPECT_EQ(back, (FramePlacement{-5, 10, 1000, 700, false}));
  for (const wchar_t* bad : {L"", L"1,2,3", L"1,2,1000,700,2", L"1,2,399,700", L"1,2,1000,299", L"a,2,1000,700",
                             L"1,2,1000,700,1,1", L"1, 2,1000,700", L"1,2,1000,99999999999"})
    EXPECT_FALSE(ParseFramePlacement(bad, back)) << plat::ToUtf8(bad);

  // A null placement stands for nothing stored; the area is the usable part of a screen, whose
  // origin need not be 0,0.
  struct Case {
    const char* what;
    const FramePlacement* stored;
    int areaX, areaY, areaW, areaH;
    FramePlacement want;
  };
  // Both sides exceed 1024 x 768, so the size is cut to the area and the position becomes its
  // origin; the maximised flag stays.
  const FramePlacement big{500, 300, 1600, 1000, true};
  // On 1024 x 768 the right edge would be 900 + 500 = 1400, so x moves back to 1024 - 500 = 524,
  // and y likewise to 768 - 400 = 368. On the second screen x is raised to its left edge, 1280,
  // and y becomes 1024 - 400 = 624.
  const FramePlacement small{900, 700, 500, 400, false};
  // A first start takes 1100 x 760, centred: (1280 - 1100) / 2 = 90 and (1024 - 760) / 2 = 132.
  // Where that does not fit, as under the panel with 738 rows, the frame fills the area without
  // being maximised.
  const Case cases[] = {
      {"first start on 1280 x 1024", nullptr, 0, 0, 1280, 1024, {90, 132, 1100, 760, false}},
      {"first start on 1024 x 768 under a panel", nullptr, 0, 30, 1024, 738, {0, 30, 1024, 738, false}},
      {"first start on 800 x 600", nullptr, 0, 0, 800, 600, {0, 0, 800, 600, false}},
      {"stored larger than the screen", &big, 0, 0, 1024, 768, {0, 0, 1024, 768, true}},
      {"stored off the screen's edge", &small, 0, 0, 1024, 768, {524, 368, 500, 400, false}},
      {"stored on a second screen", &small, 1280, 0, 1280, 1024, {1280, 624, 500, 400, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FitFramePlacement(c.stored, c.areaX, c.areaY, c.areaW, c.areaH), c.want) << c.what;
}

}  // namespace
