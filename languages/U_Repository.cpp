/*
 * Builds a hidden widget that holds the program's built-in pictures, its interface text for each
 * language and a donation memo for several languages. The constructor does all the work in a fixed
 * order: it decodes the pictures, loads every language table, fills InterfaceMessages from the
 * English table, builds the memos and finally calls FormCreate for the last picture. Language
 * tables come from embedded files through EmbeddedLanguageText, keyed by the current site address.
 * DonationMemo only reads the memo lists afterwards, so it is meant to be called once construction
 * has finished.
 */
#include "languages/U_Repository.h"

#include "imageio/picture_codec.h"
#include "resources/builtin_pictures.h"

// Starts null. Nothing in this file assigns it, so code that reads it must either test it or run
// only after it has been set.
TRepository* Repository = nullptr;

namespace {

// Each C string is decoded as UTF-8 and appended in the given order. An empty string becomes an
// empty entry, which the memos below use as a paragraph break. Without the UTF-8 decoding, the
// accented and East Asian lines would not come through intact.
QStringList Lines(std::initializer_list<const char*> lines) {
  QStringList out;
  for (const char* l : lines) out << QString::fromUtf8(l);
  return out;
}

}  // namespace

TRepository::TRepository(QWidget* parent) : QWidget(parent) {
  // Kept hidden because the widget only serves as a holder of pictures and texts.
  setVisible(false);
  CustomBrush = DecodeBuiltInPicture("CustomBrush.bmp");
  Form1ImageList1 = DecodeBuiltInPicture("Form1ImageList1.jpg");
  Form1ImageList2 = DecodeBuiltInPicture("Form1ImageList2.jpg");
  Form4ImageList1 = DecodeBuiltInPicture("Form4ImageList1.jpg");
  RepositoryPencilImageList = DecodeBuiltInPicture("RepositoryPencilImageList.jpg");
  PencilStroke = DecodeBuiltInPicture("PencilStroke.bmp");
  PencilStroke2 = DecodeBuiltInPicture("PencilStroke2.bmp");
  StandardPaintBrush3D = DecodeBuiltInPictureRgba("PaintBrush3D.png");
  // PaintBrush3D starts equal to the standard brush, while the standard brush also stays in its
  // own member.
  PaintBrush3D = StandardPaintBrush3D;
  // Must come before the next line: InterfaceMessages is filled from EnglishText, which holds
  // nothing useful until the tables are loaded.
  LoadLanguageTables(CurrentSiteAddress());
  InterfaceMessages.Fill(EnglishText);

  // One list entry per displayed line. The French, Polish, Spanish, Hungarian and Japanese memos
  // have no blank line before their closing thanks, unlike the English and Italian ones.
  EnglishMemo = Lines({
      "Vellumine is free, and it stays free.",
      "",
      "It is made in spare evenings by a few people",
      "who love pictures, paper and paint.",
      "",
      "If the program has given you a drawing you like,",
      "a painting for a friend or simply a good hour,",
      "you can help it grow with a small donation.",
      "",
      "Every gift, however small, pays for time:",
      "new effects, better brushes, more languages",
      "and the fixes that keep it running well.",
      "",
      "Press the button below to give through",
      "our donation page in your browser.",
      "",
      "Thank you, and happy drawing!",
  });
  FrenchMemo = Lines({
      "Vellumine est gratuit et le restera.",
      "",
      "Il est réalisé pendant leurs soirées libres par",
      "quelques passionnés d'images, de papier et de peinture.",
      "",
      "Si le programme vous a offert un dessin réussi,",
      "un tableau pour un ami ou simplement un bon moment,",
      "vous pouvez l'aider à grandir par un petit don.",
      "",
      "Chaque don, même modeste, donne du temps :",
      "de nouveaux effets, de meilleurs pinceaux,",
      "plus de langues et des corrections.",
      "",
      "Le bouton ci-dessous ouvre notre page de dons",
      "dans votre navigateur.",
      "Merci, et bon dessin !",
  });
  PolishMemo = Lines({
      "Vellumine jest darmowy i taki pozostanie.",
      "",
      "Tworzy go w wolne wieczory kilka osób,",
      "które kochają obrazy, papier i farby.",
      "",
      "Jeśli program dał Ci udany rysunek,",
      "obraz dla przyjaciela albo po prostu miłą chwilę,",
      "możesz pomóc mu się rozwijać niewielką darowizną.",
      "",
      "Każdy dar, nawet najmniejszy, to czas:",
      "nowe efekty, lepsze pędzle, więcej języków",
      "i poprawki, dzięki którym wszystko działa.",
      "",
      "Przycisk poniżej otwiera naszą stronę darowizn",
      "w przeglądarce.",
      "Dziękujemy i miłego rysowania!",
  });
  ItalianMemo = Lines({
      "Vellumine è gratuito e lo resterà.",
      "",
      "Lo realizzano nelle serate libere alcune persone",
      "che amano le immagini, la carta e i colori.",
      "",
      "Se il programma ti ha regalato un bel disegno,",
      "un quadro per un amico o semplicemente un'ora piacevole,",
      "puoi aiutarlo a crescere con una piccola donazione.",
      "",
      "Ogni dono, anche il più piccolo, è tempo:",
      "nuovi effetti, pennelli migliori, più lingue",
      "e le correzioni che lo fanno funzionare bene.",
      "",
      "Il pulsante qui sotto apre la nostra pagina",
      "delle donazioni nel browser.",
      "",
      "Grazie, e buon disegno!",
  });
  SpanishMemo = Lines({
      "Vellumine es gratuito y lo seguirá siendo.",
      "",
      "Lo hacen en sus tardes libres unas pocas personas",
      "que aman las imágenes, el papel y la pintura.",
      "",
      "Si el programa te ha dado un dibujo que te gusta,",
      "un cuadro para un amigo o simplemente un buen rato,",
      "puedes ayudarlo a crecer con un pequeño donativo.",
      "",
      "Cada donativo, por pequeño que sea, es tiempo:",
      "nuevos efectos, mejores pinceles y más idiomas.",
      "",
      "El botón de abajo abre nuestra página de donativos",
      "en tu navegador.",
      "¡Gracias, y feliz dibujo!",
  });
  HungarianMemo = Lines({
      "A Vellumine ingyenes, és az is marad.",
      "",
      "Néhány ember készíti szabad estéin,",
      "akik szeretik a képeket, a papírt és a festéket.",
      "",
      "Ha a program adott egy sikerült rajzot,",
      "egy festményt egy barátnak vagy csak egy jó órát,",
      "egy kis adománnyal segítheted a fejlődését.",
      "",
      "Minden adomány, bármilyen kicsi, időt jelent:",
      "új effektusokat, jobb ecseteket, több nyelvet.",
      "",
      "Az alábbi gomb megnyitja adományoldalunkat",
      "a böngészőben.",
      "Köszönjük, és jó rajzolást!",
  });
  JapaneseMemo = Lines({
      "Vellumine は無料で、これからも無料です。",
      "",
      "絵と紙と絵の具が好きな数人が、",
      "空いた夜の時間に作っています。",
      "",
      "気に入った絵や友人への一枚、",
      "あるいは楽しいひとときが生まれたなら、",
      "少しの寄付で成長を支えてください。",
      "",
      "どんなに小さな寄付も、新しい効果や",
      "より良い筆、多くの言語のための時間になります。",
      "",
      "下のボタンでブラウザーに寄付のページが開きます。",
      "ありがとうございます。楽しい創作を！",
  });
  HangulMemo = Lines({
      "Vellumine은 무료이며 앞으로도 무료입니다.",
      "",
      "그림과 종이와 물감을 사랑하는 몇 사람이",
      "저녁 시간을 내어 만들고 있습니다.",
      "",
      "마음에 드는 그림이나 친구를 위한 작품,",
      "혹은 즐거운 시간을 얻으셨다면",
      "작은 기부로 성장을 도와주세요.",
      "",
      "작은 기부도 새로운 효과와 더 좋은 붓,",
      "더 많은 언어를 위한 시간이 됩니다.",
      "",
      "아래 단추를 누르면 기부 페이지가 열립니다. 감사합니다!",
  });
  // Runs last, after every member set above, and adds Image1.
  FormCreate();
}

void TRepository::FormCreate() {
  // The old paper sizes itself to its picture.
  Image1 = DecodeBuiltInPicture("Image1.jpg");
}

// The match is an exact, case-sensitive string comparison. Both "Korean" and "Hangul" select the
// Korean memo. Any other name falls back to English, including an empty one, "french" in lower
// case, or "German", which has no memo of its own.
const QStringList& TRepository::DonationMemo(const QString& languageName) const {
  if (languageName == "French") return FrenchMemo;
  if (languageName == "Polish") return PolishMemo;
  if (languageName == "Italian") return ItalianMemo;
  if (languageName == "Spanish") return SpanishMemo;
  if (languageName == "Hungarian") return HungarianMemo;
  if (languageName == "Japanese") return JapaneseMemo;
  if (languageName == "Korean" || languageName == "Hangul") return HangulMemo;
  return EnglishMemo;
}

// Pairs each embedded file name with the member that receives its table, one pair per language, 23
// in all.
void TRepository::LoadLanguageTables(const QString& siteAddress) {
  struct Slot {
    const char* File;
    TLanguageText TRepository::*Table;
  };
  static constexpr Slot kSlots[] = {
      {"English", &TRepository::EnglishText},       {"French", &TRepository::FrenchText},
      {"German", &TRepository::GermanText},         {"Italian", &TRepository::ItalianText},
      {"Russian", &TRepository::RussianText},       {"Polish", &TRepository::PolishText},
      {"Czech", &TRepository::CzechText},           {"Finnish", &TRepository::FinnishText},
      {"Dutch", &TRepository::DutchText},           {"Romanian", &TRepository::RomanianText},
      {"Arabic", &TRepository::ArabicText},         {"Spanish", &TRepository::SpanishText},
      {"Afrikaans", &TRepository::AfrikaansText},   {"Swedish", &TRepository::Swedishtext},
      {"Greek", &TRepository::GreekText},           {"Latvian", &TRepository::LatvianText},
      {"Turkish", &TRepository::TurkishText},       {"Hungarian", &TRepository::HungarianText},
      {"Chinese", &TRepository::ChineseText},       {"Serbian", &TRepository::SerbianText},
      {"Portuguese", &TRepository::PortugueseText}, {"Japanese", &TRepository::JapaneseText},
      {"Hangul", &TRepository::HangulText},
  };
  // Assigns through the pointer to member, replacing whatever the table held before. A second call
  // therefore reloads every language for the new site address.
  for (const Slot& slot : kSlots) this->*slot.Table = EmbeddedLanguageText(slot.File, siteAddress);
}
