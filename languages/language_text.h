// TLanguageText: one interface language as 238 text lines, line n meaning the
// same in every language. The tables are embedded files (languages/tables);
// lines 25, 40 and 182 carry a marker that loading replaces with the site
// address setting.
#pragma once

#include <QString>
#include <QStringList>
#include <span>

struct TLanguageText {
  QStringList Lines;
  // Line n, or the empty text past the table's end (a short table is not an
  // error: its missing lines are simply empty).
  QString Line(int n) const { return n >= 0 && n < Lines.size() ? Lines[n] : QString(); }
  QString operator[](int n) const { return Line(n); }
  int Count() const { return static_cast<int>(Lines.size()); }
};

inline constexpr int kLanguageTableLines = 238;
// Stands in a table line for the site address.
inline constexpr char16_t kSiteAddressMarker[] = u"%SITE_ADDRESS%";

// Puts `address` in place of every marker of `line`.
QString FillSiteAddress(QString line, const QString& address);

// A table file's text (UTF-8, LF) split into its lines, markers filled.
TLanguageText ParseLanguageTable(std::span<const unsigned char> bytes, const QString& siteAddress);

// The embedded table of `fileName` ("English", "Arabic", ...); empty when the
// program carries no table of that name.
TLanguageText EmbeddedLanguageText(const char* fileName, const QString& siteAddress);

// The file names of the 23 embedded tables, English first.
QStringList EmbeddedLanguageFileNames();

// The texts other windows show that change with the language. They start in
// English, so that no question is ever asked with an empty text.
struct TInterfaceMessages {
  QString StopProcessMsg;         // 168
  QString CropImageMsg;           // 167
  QString OverwriteFileMsg;       // 166
  QString OnlineHelpMsg;          // 25
  QString UpToDateMsg;            // 181
  QString DownloadVersionMsg;     // 182, followed by the version and " ?"
  QString RealisticFrameCaption;  // 123
  QString ColoredFrameCaption;    // 124
  QString TextureCaption;         // 77

  // Sets all nine from `table`.
  void Fill(const TLanguageText& table);
};

extern TInterfaceMessages InterfaceMessages;

// The site address the tables' markers are filled with ("" when none is set).
QString CurrentSiteAddress();

// The English table with the current site address, loaded once (the source of
// every window's texts before a language is applied).
const TLanguageText& EnglishTable();
