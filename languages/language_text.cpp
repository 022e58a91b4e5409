/*
 * Turns embedded table bytes into line lists with site-address markers filled, looks tables up by
 * file name, and copies nine lines into the shared InterfaceMessages.
 */
#include "languages/language_text.h"

#include "languages/language_table_data.h"

namespace {
TInterfaceMessages EnglishMessages() {
  TInterfaceMessages m;
  m.Fill(EmbeddedLanguageText("English", QString()));
  return m;
}
}  // namespace

// English from the start (the table bytes are constant data, ready before any
// constructor runs); the repository refills it once the address is known.
TInterfaceMessages InterfaceMessages = EnglishMessages();


QString FillSiteAddress(QString line, const QString& address) {
  return line.replace(QString::fromUtf16(kSiteAddressMarker), address);
}

TLanguageText ParseLanguageTable(std::span<const unsigned char> bytes, const QString& siteAddress) {
  TLanguageText table;
  QString text = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  // Drops one final newline so that it adds no empty last line: "a\nb\n" gives two lines. An empty
  // file gives no lines.
  if (text.endsWith(u'\n')) text.chop(1);
  if (text.isEmpty()) return table;
  table.Lines = text.split(u'\n');
  for (QString& line : table.Lines) line = FillSiteAddress(line, siteAddress);
  return table;
}

// The first table whose name matches exactly wins. An unknown name gives an empty table, whose
// lines all read as empty.
TLanguageText EmbeddedLanguageText(const char* fileName, const QString& siteAddress) {
  for (const EmbeddedLanguageTable& t : EmbeddedLanguageTables())
    if (qstrcmp(t.Name, fileName) == 0) return ParseLanguageTable({t.Bytes, t.Size}, siteAddress);
  return {};
}

QStringList EmbeddedLanguageFileNames() {
  QStringList names;
  for (const EmbeddedLanguageTable& t : EmbeddedLanguageTables()) names << QString::fromLatin1(t.Name);
  return names;
}

// t[n] goes through Line, so a short table leaves the messages it lacks empty.
void TInterfaceMessages::Fill(const TLanguageText& t) {
  OnlineHelpMsg = t[25];
  OverwriteFileMsg = t[166];
  CropImageMsg = t[167];
  StopProcessMsg = t[168];
  UpToDateMsg = t[181];
  DownloadVersionMsg = t[182];
  RealisticFrameCaption = t[123];
  ColoredFrameCaption = t[124];
  TextureCaption = t[77];
}
