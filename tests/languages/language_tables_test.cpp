// The language tables as files in the source tree: a stripped blank, a lost
// ending or a broken line count fails here before it reaches a window.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cerrno>
#include <system_error>

#include "automation/script_grid.h"
#include "imageio/atomic_file.h"
#include "imageio/picture_codec.h"
#include "imaging/core/numeric.h"
#include "languages/language_table_data.h"
#include "languages/language_text.h"
#include "languages/message_texts.h"
#include "parameters/parameter_file.h"
#include "parameters/startup_parameter_file.h"
#include "platform/file_messages.h"
#include "platform/text_lines.h"
#include "tests/support/tiny_gif.h"

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The folder is fixed at build time through VELLUMINE_SOURCE_DIR, so these tests read the tables
// as they lie in the source tree.
const QString kTableDir = QStringLiteral(VELLUMINE_SOURCE_DIR "/languages/tables");

// Every table by file name without ".txt". The first test checks that the folder holds exactly
// these names and that the embedded names come in this very order. The other tests walk the list
// to check each language.
const QStringList kAllTables = {"English", "French",   "German",  "Italian", "Russian",    "Polish",
                                "Czech",   "Finnish",  "Dutch",   "Romanian", "Arabic",    "Spanish",
                                "Afrikaans", "Swedish", "Greek",  "Latvian", "Turkish",    "Hungarian",
                                "Chinese", "Serbian",  "Portuguese", "Japanese", "Hangul"};

// Gives an empty array when the file cannot be opened. The shape test turns that into a failure
// through its emptiness check, and the embedding test sees the bytes differ.
QByteArray ReadTableFile(const QString& name) {
  QFile f(kTableDir + "/" + name + ".txt");
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Splits on line feeds only, after dropping one final line feed, so a file of n lines each ending
// in '\n' gives n entries. For example "a\nb \n" gives "a" and "b ", keeping the trailing blank. A
// carriage return would stay inside a line, which is why the shape test rejects them on their own.
QStringList RawLines(const QByteArray& bytes) {
  QString text = QString::fromUtf8(bytes);
  if (text.endsWith('\n')) text.chop(1);
  return text.split('\n');
}

// Counts spaces at the end only, stopping at the first other character. "ab  " gives 2, "   "
// gives 3 and an empty string gives 0.
int TrailingBlanks(const QString& s) {
  int n = 0;
  while (n < s.size() && s[s.size() - 1 - n] == ' ') ++n;
  return n;
}

// Names the ellipsis a line ends with, ignoring trailing spaces. "Open... " gives "...", a line
// ending in the single character U+2026 gives that character, and anything else gives an empty
// string. Translations may therefore not swap one kind for the other.
QString Ending(const QString& s) {
  QString t = s;
  while (t.endsWith(' ')) t.chop(1);
  if (t.endsWith("...")) return "...";
  if (t.endsWith(QChar(0x2026))) return QString(QChar(0x2026));
  return {};
}

// The text before the first space, or the whole string if it has none; "250 pixels" gives "250".
QString Amount(const QString& s) { return s.section(' ', 0, 0); }

}  // namespace

// Fails when a table is added to or removed from the folder without the list, and when an embedded
// copy differs byte for byte from its file.
TEST(LanguageTables, EveryTableIsInTheTreeAndEmbeddedAsItIs) {
  QStringList onDisk = QDir(kTableDir).entryList({"*.txt"}, QDir::Files);
  // Drops the ".txt" that the entryList filter guarantees, so the names compare with the list.
  for (QString& n : onDisk) n.chop(4);
  QStringList expected = kAllTables;
  onDisk.sort();
  expected.sort();
  // Both sides are sorted, so only the set of files counts here. The order is checked against the
  // embedded names next.
  EXPECT_EQ(onDisk.join(' ').toStdString(), expected.join(' ').toStdString());
  // An assertion, since the byte comparison below means nothing when the embedded set differs.
  ASSERT_EQ(EmbeddedLanguageFileNames().join(' ').toStdString(), kAllTables.join(' ').toStdString());
  for (const EmbeddedLanguageTable& t : EmbeddedLanguageTables()) {
    // Copies exactly Size bytes, so a lost final line feed or any changed byte shows up in the
    // comparison.
    QByteArray embedded(reinterpret_cast<const char*>(t.Bytes), static_cast<qsizetype>(t.Size));
    EXPECT_EQ(embedded, ReadTableFile(t.Name)) << t.Name;
  }
}

// English is the model. Every table must match it entry by entry in blank lines, trailing and
// leading spaces, ellipses, site markers and mentions of the program name.
TEST(LanguageTables, EveryTableKeepsTheShapeOfEnglish) {
  const QStringList english = RawLines(ReadTableFile("English"));
  // The English file itself must have exactly the count the program expects, or every comparison
  // below would be off.
  ASSERT_EQ(english.size(), kLanguageTableLines);
  const QString marker = QString::fromUtf16(kSiteAddressMarker);
  for (const QString& name : kAllTables) {
    SCOPED_TRACE(name.toStdString());
    const QByteArray bytes = ReadTableFile(name);
    ASSERT_FALSE(bytes.isEmpty());
    // A stateful decoder is used so that invalid UTF-8 is reported through hasError instead of
    // being silently replaced.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString decoded = decoder(bytes);
    EXPECT_FALSE(decoder.hasError()) << "not valid UTF-8";
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_FALSE(bytes.contains('\t'));
    // The final line feed is checked on its own, because RawLines gives the same count with or
    // without it.
    EXPECT_TRUE(bytes.endsWith('\n'));
    const QStringList lines = RawLines(bytes);
    ASSERT_EQ(lines.size(), kLanguageTableLines);
    int sameAsEnglish = 0;
    for (int n = 0; n < kLanguageTableLines; ++n) {
      SCOPED_TRACE(n);
      const QString& line = lines[n];
      const QString& en = english[n];
      // A line blank in English must be blank in the translation, and a filled one must be filled.
      EXPECT_EQ(line.trimmed().isEmpty(), en.trimmed().isEmpty()) << line.toStdString();
      // Trailing spaces are part of the text, so an editor that strips them makes this check fail.
      EXPECT_EQ(TrailingBlanks(line), TrailingBlanks(en)) << line.toStdString();
      // A leading space is allowed only where English has one.
      EXPECT_FALSE(line.startsWith(' ') && !en.startsWith(' '));
      EXPECT_EQ(Ending(line).toStdString(), Ending(en).toStdString()) << line.toStdString();
      EXPECT_EQ(line.count(marker), en.count(marker));
      EXPECT_EQ(line.contains("Vellumine"), en.contains("Vellumine"));
      // Index 40 holds only the marker in every table, as checked below, so it is left out of the
      // count of untranslated lines.
      if (n != 40 && line == en) ++sameAsEnglish;
    }
    // Entry 114 must keep the same filter suffix at its end; only the description before it is
    // translated.
    EXPECT_TRUE(lines[114].endsWith("(*.vlp)|*.vlp")) << lines[114].toStdString();
    EXPECT_EQ(lines[40].toStdString(), marker.toStdString());
    // Entries 183 to 189 must begin with the same first word as English, compared through Amount.
    for (int n = 183; n <= 189; ++n)
      EXPECT_EQ(Amount(lines[n]).toStdString(), Amount(english[n]).toStdString()) << n;
    if (name != "English") {
      // A translation may leave fewer than 20 lines identical to English.
      EXPECT_LT(sameAsEnglish, 20);
    }
    // Stops at the first failing table, so one broken file does not repeat its failures for every
    // later language.
    if (HasFailure()) break;
  }
}

// Spot checks of entries whose exact characters matter: the Unicode ellipsis, an ASCII ellipsis,
// an en dash, a trailing blank and the filter line.
TEST(LanguageTables, EnglishReadsAsDesigned) {
  const TLanguageText en = EmbeddedLanguageText("English", "");
  ASSERT_EQ(en.Count(), kLanguageTableLines);
  EXPECT_EQ(en[2], QString::fromUtf8("Save the drawing as…"));
  EXPECT_EQ(en[4], QString::fromUtf8("Print…"));
  EXPECT_EQ(en[9], "Resize source image...");
  EXPECT_EQ(en[30], QString::fromUtf8("zoom \u2013"));
  EXPECT_EQ(en[49], "Color blending ");
  EXPECT_EQ(en[114], "Vellumine parameter files (*.vlp)|*.vlp");
  EXPECT_EQ(en[168], "Do you really wish to stop the process?");
  EXPECT_EQ(en[237], "Abstract");
  EXPECT_EQ(en[238], "");  // past the end
}

// The address given to EmbeddedLanguageText replaces each marker. Entry 40 becomes the address
// itself, entries 25 and 182 contain it, and with an empty address entry 40 is empty. No other
// entry may differ between the two loads.
TEST(LanguageTables, TheAddressFillsItsThreeLinesAndNoMarkerIsLeft) {
  const QString marker = QString::fromUtf16(kSiteAddressMarker);
  for (const QString& name : kAllTables) {
    SCOPED_TRACE(name.toStdString());
    // toLatin1 is enough because every name in kAllTables is plain ASCII.
    const TLanguageText with = EmbeddedLanguageText(name.toLatin1().constData(), "https://example.test/");
    const TLanguageText without = EmbeddedLanguageText(name.toLatin1().constData(), "");
    EXPECT_EQ(with[40].toStdString(), "https://example.test/");
    EXPECT_TRUE(with[25].contains("https://example.test/"));
    EXPECT_TRUE(with[182].contains("https://example.test/"));
    EXPECT_EQ(without[40].toStdString(), "");
    for (int n = 0; n < kLanguageTableLines; ++n) {
      EXPECT_FALSE(with[n].contains(marker)) << n;
      EXPECT_FALSE(without[n].contains(marker)) << n;
      if (n != 25 && n != 40 && n != 182) {
        EXPECT_EQ(with[n].toStdString(), without[n].toStdString()) << n;
      }
    }
  }
}

// A table shorter than the expected count keeps only its own lines, so Count gives 2 here.
// Indexing past the end or below zero gives an empty text instead of failing.
TEST(LanguageTables, AShortTableGivesEmptyTextsForItsMissingLines) {
  const QByteArray bytes = "a\nb \n";
  const TLanguageText t = ParseLanguageTable({reinterpret_cast<const unsigned char*>(bytes.data()),
                                              static_cast<std::size_t>(bytes.size())}, "");
  EXPECT_EQ(t.Count(), 2);
  EXPECT_EQ(t[1].toStdString(), "b ");
  EXPECT_EQ(t[2].toStdString(), "");
  EXPECT_EQ(t[-1].toStdString(), "");
}

// The second table of each language: the program's own messages.
namespace {

const QString kMessageDir = QStringLiteral(VELLUMINE_SOURCE_DIR "/languages/messages");

// Same as ReadTableFile, but for the message folder. An unreadable file comes back empty and fails
// the checks on its bytes.
QByteArray ReadMessageFile(const QString& name) {
  QFile f(kMessageDir + "/" + name + ".txt");
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Collects the distinct placeholders %1 to %9 in sorted order; "%2 of %1, %1" gives "%1" and "%2".
// Order and repetition may differ between languages, but the set may not.
QStringList Placeholders(const QString& text) {
  QStringList found;
  static const QRegularExpression placeholder("%[1-9]");
  for (const QRegularExpressionMatch& m : placeholder.globalMatch(text)) found << m.captured();
  found.sort();
  found.removeDuplicates();
  return found;
}

}  // namespace

// Each message file holds key=text lines in the order of English. Every language must have the
// same key on the same line and a non-blank text with the same placeholders.
TEST(MessageTables, EveryLanguageHasEveryMessageOfEnglishWithItsPlaceholders) {
  const QStringList english = RawLines(ReadMessageFile("English"));
  ASSERT_GT(english.size(), 50);
  for (const EmbeddedLanguageTable& t : EmbeddedMessageTables()) {
    QByteArray embedded(reinterpret_cast<const char*>(t.Bytes), static_cast<qsizetype>(t.Size));
    EXPECT_EQ(embedded, ReadMessageFile(t.Name)) << t.Name;
  }
  for (const QString& name : kAllTables) {
    SCOPED_TRACE(name.toStdString());
    const QByteArray bytes = ReadMessageFile(name);
    QStringDecoder decoder(QStringDecoder::Utf8);
    (void)decoder(bytes);
    EXPECT_FALSE(decoder.hasError()) << "not valid UTF-8";
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_FALSE(bytes.contains('\t'));
    EXPECT_TRUE(bytes.endsWith('\n'));
    const QStringList lines = RawLines(bytes);
    ASSERT_EQ(lines.size(), english.size());
    int sameAsEnglish = 0;
    for (int n = 0; n < lines.size(); ++n) {
      // section('=', 1) keeps everything after the first '=', so a text may itself contain '='.
      const QString key = english[n].section('=', 0, 0), en = english[n].section('=', 1);
      const QString text = lines[n].section('=', 1);
      SCOPED_TRACE(key.toStdString());
      EXPECT_EQ(lines[n].section('=', 0, 0).toStdString(), key.toStdString());
      EXPECT_FALSE(text.trimmed().isEmpty());
      // Message texts may not start or end with blanks, unlike entries in the interface tables.
      EXPECT_EQ(text, text.trimmed());
      EXPECT_EQ(Placeholders(text), Placeholders(en)) << text.toStdString();
      EXPECT_EQ(text.contains("Vellumine"), en.contains("Vellumine"));
      if (text == en) ++sameAsEnglish;
    }
    if (name != "English") {
      // At most two messages may read the same as English.
      EXPECT_LT(sameAsEnglish, 3);
    }
    if (HasFailure()) break;
  }
}

// The cases expect TranslateMessage to match whole built English messages against the entries and
// to translate the filled-in parts as messages of their own. They also expect it to handle
// paragraphs and lines one by one, to prefer the entry with the most fixed text and to leave what
// matches nothing unchanged.
TEST(MessageTables, ABuiltMessageIsTranslatedWithItsPartsAndAKeyFallsBackToEnglish) {
  const TMessageTable german = EmbeddedMessageTable("German");
  struct Case {
    const char* English;
    const char* German;
  } cases[] = {
      // a whole message
      {"Choose an output folder that exists.", "Wählen Sie einen vorhandenen Ausgabeordner."},
      // its parts in place, a part that is a message itself translated too
      {"The script \"a.vls\" could not be read: Cannot read a.vls: No such file or directory",
       "Das Skript \"a.vls\" konnte nicht gelesen werden: a.vls kann nicht gelesen werden: Datei oder Verzeichnis "
       "nicht gefunden"},
      // the name the picture layer puts after "picture"
      {"Not a JPEG picture \"x.jpg\": the file is empty", "Kein JPEG-Bild \"x.jpg\": Die Datei ist leer"},
      // paragraph by paragraph, line by line
      {"The batch run was stopped at b.png.\n3 files were written.\n\nThese pictures were stopped at the stop "
       "marker and not written:\nc.png",
       "Die Stapelverarbeitung wurde bei b.png angehalten.\n3 Dateien wurden geschrieben.\n\nDiese Bilder wurden an "
       "der Stoppmarke angehalten und nicht geschrieben:\nc.png"},
      // the entry with the most fixed text wins
      {"Cannot write the PNG picture: out of memory", "Das PNG-Bild kann nicht geschrieben werden: nicht genug Speicher"},
      // what matches nothing stays as it is, a "%2" in a part too
      {"Something else entirely %2", "Something else entirely %2"},
      {"The server answered %2", "Der Server antwortete %2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TranslateMessage(QString::fromUtf8(c.English), german).toStdString(), std::string(c.German));
  // SetMessageLanguage sets the language that MessageText and InCurrentLanguage follow. The test
  // sets English back at its end so later tests run in English.
  SetMessageLanguage("German");
  EXPECT_EQ(MessageText("FilesWritten", {"4"}), "4 Dateien wurden geschrieben.");
  EXPECT_EQ(InCurrentLanguage("1 file was written."), "1 Datei wurde geschrieben.");
  // A key the table does not have gives an empty text.
  EXPECT_EQ(MessageText("NoSuchKey"), "");
  SetMessageLanguage("English");
  EXPECT_EQ(MessageText("FilesWritten", {"4"}), "4 files were written.");
  EXPECT_EQ(InCurrentLanguage("1 file was written."), "1 file was written.");
}

namespace {

// What a call gives as its message, or the message of what it throws.
template <typename F>
std::string Said(F&& call) {
  // Only a thrown std::exception yields text. A call that returns normally gives an empty string,
  // which the later non-empty assertion catches.
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// Every message the lower layers build in English, as they build it: the
// message boxes give each in the interface language by its English entry.
std::vector<std::string> BuiltMessages() {
  const std::string path = "/home/u/Bilder/a.png", name = QuotedFileName(path);
  std::vector<std::string> all = {
      ReadFailureMessage(NotAFileError(path, true), path, TUserFileKind::Picture),
      WriteFailureMessage(NotAFileError(path, true), path),
      WriteFailureMessage(NotAFileError(path, false), path),
      WriteFailureMessage(ReadOnlyFileError(path), path),
      ReadFailureMessage(std::system_error(EACCES, std::generic_category()), path, TUserFileKind::Script),
      ReadFailureMessage(std::system_error(ENOENT, std::generic_category()), path, TUserFileKind::Picture),
      WriteFailureMessage(std::system_error(ENOSPC, std::generic_category()), path),
      WriteFailureMessage(std::system_error(EROFS, std::generic_category()), path),
      NoParametersMessage(path),
      EmptyFileMessage(path),
      Said([] { CheckColumns(MaxImageColumns + 1); }),
      Said([] { CheckRowTable(MaxImageRows + 1); }),
      ScriptTooManyRowsMessage,
      ScriptTooLargeMessage,
  };
  // One not-a-file read message per kind of user file, so each kind's wording needs its own entry.
  for (const TUserFileKind kind :
       {TUserFileKind::Picture, TUserFileKind::ParameterFile, TUserFileKind::Script, TUserFileKind::Settings})
    all.push_back(ReadFailureMessage(NotAFileError(path, false), path, kind));
  // A GIF cut inside its first frame, named as opening names it.
  const std::vector<uint8_t> gif = TinyGif(8, 8, std::vector<uint8_t>(64, 1));
  all.push_back(NamedPictureMessage(Said([&] { DecodePicture(std::vector<uint8_t>(gif.begin(), gif.end() - 3)); }),
                                    "a.gif"));
  // A PNG cut in its header and in its pixels.
  const std::vector<uint8_t> png = EncodePng(Bitmap24(16, 16));
  for (const size_t size : {size_t{20}, png.size() / 2})
    all.push_back(NamedPictureMessage(
        Said([&] { DecodePicture(std::vector<uint8_t>(png.begin(), png.begin() + static_cast<ptrdiff_t>(size))); }),
        "a.png"));
  all.push_back(WriteFailureMessage(std::system_error(ENOENT, std::generic_category()), "/nowhere/at/all/a.png"));
  // Each script text is malformed in a different way, starting with the empty file; only the
  // reason of the error is kept.
  for (const char* file : {"", "x\r\n", "9\r\n2\r\n", "7\r\nx\r\n", "7\r\n1\r\n"})
    all.push_back(ParseScriptFile(file).Error.Reason);
  // Every parser message is built twice, once without a file name and once with the quoted name,
  // so both forms need entries.
  for (const std::string_view quoted : {std::string_view(), std::string_view(name)}) {
    all.push_back(ParseParameterFile("[0]\r\n", quoted).Message);
    std::string notANumber = "[0]\r\n1\r\nx\r\n";
    // Pads to ParameterFileLineCount lines so that only the "x" is wrong, not the length.
    for (int i = 3; i < ParameterFileLineCount; ++i) notANumber += "1\r\n";
    all.push_back(ParseParameterFile(notANumber, quoted).Message);
    all.push_back(ParseParameterFile("[0]\r\n1\r\n1\r\n1\r\n1\r\n1\r\n[1]", quoted).Message);  // ends early
    all.push_back(ParseStartupParameterFile("a\r\n1\r\n1\r\n", quoted).Message);            // a group cut short
    std::string wrongPosition;
    // ParameterFileEffectCount complete groups, followed by one extra line.
    for (int i = 0; i < ParameterFileEffectCount; ++i) wrongPosition += "[0]\r\n1\r\n1\r\n1\r\n1\r\n1\r\n";
    all.push_back(ParseParameterFile(wrongPosition + "99\r\n", quoted).Message);
    std::string groups;
    // The loop runs up to and including the limit, so it writes one group more than
    // StartupParameterGroupLimit.
    for (int i = 0; i <= StartupParameterGroupLimit; ++i) groups += "a\r\n1\r\n1\r\n1\r\n1\r\n";
    all.push_back(ParseStartupParameterFile(groups, quoted).Message);
    all.push_back(ParseStartupParameterFile("", quoted).Message);
  }
  return all;
}

}  // namespace

TEST(MessageTables, EveryMessageTheProgramBuildsHasItsEntryInEveryLanguage) {
  const std::vector<std::string> built = BuiltMessages();
  // Each of the two passes of the name loop gives one message with this phrase, so exactly two
  // must contain it.
  EXPECT_EQ(std::count_if(built.begin(), built.end(),
                          [](const std::string& m) { return m.find("parameter file is incomplete") != std::string::npos; }),
            2);
  // Every non-English table must change every built message. An unchanged text means no entry
  // matched, since unmatched text is returned as it is.
  for (const std::string& english : built) {
    ASSERT_FALSE(english.empty());
    for (const EmbeddedLanguageTable& t : EmbeddedMessageTables()) {
      if (qstrcmp(t.Name, "English") == 0) continue;
      const QString translated = TranslateMessage(QString::fromStdString(english), EmbeddedMessageTable(t.Name));
      EXPECT_NE(translated.toStdString(), english) << t.Name;
    }
  }
  // Whole, with every part in the language.
  const TMessageTable german = EmbeddedMessageTable("German");
  const auto inGerman = [&german](const std::string& english) {
    return TranslateMessage(QString::fromStdString(english), german).toStdString();
  };
  // built[4] is the EACCES read failure of a script, and built[10] is the too-wide picture from
  // CheckColumns.
  EXPECT_EQ(inGerman(built[4]), "\"a.png\" kann nicht gelesen werden: Keine Berechtigung.");
  EXPECT_EQ(inGerman(built[10]), "Das Bild ist für diesen Effekt zu breit: höchstens " +
                                     std::to_string(MaxImageColumns) + " Pixel");
  EXPECT_EQ(inGerman(ReadFailureMessage(NotAFileError("a.vls", false), "a.vls", TUserFileKind::Script)),
            "\"a.vls\" ist keine Skriptdatei.");
}

// A message the windows take from the table by its key finds it there.
TEST(MessageTables, EveryKeyTheProgramAsksForIsInTheTable) {
  // Finds string-literal keys passed to MessageText in the source folders. Keys built at run time
  // do not match this pattern.
  const QRegularExpression asked(QStringLiteral("MessageText\\(\\s*\"(\\w+)\""));
  int keys = 0;
  for (const char* folder : {"app", "mainwindow", "parameters", "tools", "automation", "languages", "platform"}) {
    QDirIterator files(QStringLiteral(VELLUMINE_SOURCE_DIR "/") + folder, {"*.cpp", "*.h"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
      QFile f(files.next());
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      const QString text = QString::fromUtf8(f.readAll());
      for (const QRegularExpressionMatch& m : asked.globalMatch(text)) {
        if (m.captured(1) == "Key") continue;  // the example in the header
        ++keys;
        EXPECT_FALSE(EnglishMessages().Text(m.captured(1)).isEmpty()) << f.fileName().toStdString() << ": "
                                                                      << m.captured(1).toStdString();
      }
    }
  }
  // Fails if the folders or the pattern match nothing, which would otherwise pass without checking
  // anything.
  EXPECT_GT(keys, 0);
}
