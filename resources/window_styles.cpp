/*
 * Holds the fixed table of window styles, each with a name, fifteen 0xRRGGBB colours in
 * TWindowStyleColours order and a Qt style sheet built from adjacent string literals.
 * FindWindowStyle is the only way into the table: it looks a style up by name and hands back a
 * pointer into static storage, so the data lives for the whole program and callers must not free
 * it. Adding a style means adding an entry here with a distinct name; nothing else needs to change
 * for the lookup to find it.
 */
#include "resources/window_styles.h"

namespace {

// Menus, tool tips, scroll bars and buttons get the style's own shapes; the
// rest comes from the palette.
const TWindowStyleData Styles[] = {
    {"Charcoal Dark Slate",
     {0x35383C, 0xE1E1E4, 0x26282C, 0x303236, 0xE1E1E4, 0x3C3F44, 0xE1E1E4, 0x5A78A0, 0xFFFFFF, 0xEDEDED,
      0x000000, 0x7A7C80, 0x55585E, 0x2C2E32, 0x1E2023},
     "QMenuBar { background: #2f3236; color: #e1e1e4; }"
     "QMenuBar::item:selected { background: #4a5a72; }"
     "QMenu { background: #2f3236; color: #e1e1e4; border: 1px solid #1e2023; }"
     "QMenu::item:selected { background: #5a78a0; }"
     "QMenu::item:disabled { color: #7a7c80; }"
     "QPushButton { background: #44474d; color: #e1e1e4; border: 1px solid #26282c; border-radius: 3px;"
     " padding: 3px 10px; }"
     "QPushButton:hover { background: #50545b; }"
     "QPushButton:disabled { color: #7a7c80; }"
     "QScrollBar:vertical { background: #2a2c30; width: 12px; }"
     "QScrollBar:horizontal { background: #2a2c30; height: 12px; }"
     "QScrollBar::handle { background: #565a61; border-radius: 4px; min-width: 20px; min-height: 20px; }"},
    {"Emerald Light Slate",
     {0xDADCDE, 0x1F2A26, 0xF4F5F6, 0xE6E8E9, 0x1F2A26, 0xC9CDCF, 0x1F2A26, 0x2E9E74, 0xFFFFFF, 0xFFFFE8,
      0x000000, 0x8C9194, 0xF2F3F4, 0xA9AEB1, 0x7D8285},
     "QMenuBar { background: #c9cdcf; color: #1f2a26; }"
     "QMenuBar::item:selected { background: #8fcfb4; }"
     "QMenu { background: #eef0f1; color: #1f2a26; border: 1px solid #9aa0a3; }"
     "QMenu::item:selected { background: #2e9e74; color: #ffffff; }"
     "QMenu::item:disabled { color: #8c9194; }"
     "QPushButton { background: #e2e5e6; color: #1f2a26; border: 1px solid #8f9598; border-radius: 3px;"
     " padding: 3px 10px; }"
     "QPushButton:hover { background: #d2efe3; }"
     "QPushButton:disabled { color: #8c9194; }"
     "QScrollBar:vertical { background: #d0d3d5; width: 12px; }"
     "QScrollBar:horizontal { background: #d0d3d5; height: 12px; }"
     "QScrollBar::handle { background: #8fa79d; border-radius: 4px; min-width: 20px; min-height: 20px; }"},
    {"Obsidian",
     {0x1C1C20, 0xD8D8E0, 0x121215, 0x1A1A1E, 0xD8D8E0, 0x26262C, 0xD8D8E0, 0x6D4FB0, 0xFFFFFF, 0xEDEDED,
      0x000000, 0x6C6C74, 0x3A3A42, 0x18181B, 0x0A0A0C},
     "QMenuBar { background: #141417; color: #d8d8e0; }"
     "QMenuBar::item:selected { background: #3b2f5e; }"
     "QMenu { background: #17171a; color: #d8d8e0; border: 1px solid #303038; }"
     "QMenu::item:selected { background: #6d4fb0; }"
     "QMenu::item:disabled { color: #6c6c74; }"
     "QPushButton { background: #2a2a31; color: #d8d8e0; border: 1px solid #3c3c46; border-radius: 3px;"
     " padding: 3px 10px; }"
     "QPushButton:hover { background: #35354a; }"
     "QPushButton:disabled { color: #6c6c74; }"
     "QScrollBar:vertical { background: #141417; width: 12px; }"
     "QScrollBar:horizontal { background: #141417; height: 12px; }"
     "QScrollBar::handle { background: #44444f; border-radius: 4px; min-width: 20px; min-height: 20px; }"},
};

}  // namespace

// Linear scan comparing the whole name exactly and case-sensitively; the first match wins, and a
// name absent from the table gives nullptr. The const char* Name converts to string_view for the
// comparison, so each name must be a non-null, null-terminated literal.
const TWindowStyleData* FindWindowStyle(std::string_view name) {
  for (const TWindowStyleData& s : Styles)
    if (name == s.Name) return &s;
  return nullptr;
}
