// TRepository: the hidden data window that holds the built-in pictures and
// the donation texts for the rest of the program. It is created once at
// start and never shown; other code reads and writes its members directly.
#pragma once

#include <QStringList>
#include <QWidget>

#include "imaging/core/bitmap24.h"
#include "imaging/core/bitmap32.h"
#include "languages/language_text.h"

class TRepository : public QWidget {
  Q_OBJECT
 public:
  explicit TRepository(QWidget* parent = nullptr);

  // Sizes Image1 to its picture (it always is: the picture is decoded whole).
  void FormCreate();

  // The user's custom brush tip (64 x 64 at start, white background);
  // replaced by "Load custom brush".
  Bitmap24 CustomBrush;
  // The old paper of the vintage photo, 1452 x 1032, grey.
  Bitmap24 Image1;
  // Nine hatching tiles of 100 x 200 in a 300 x 600 sheet, darkest first.
  Bitmap24 Form1ImageList1;
  // 38 brush tips of 250 x 250, five a row, in a 1250 x 2000 sheet.
  Bitmap24 Form1ImageList2;
  // Ten paper tiles of 256 x 256, five a row, in a 1280 x 512 sheet.
  Bitmap24 Form4ImageList1;
  // Ten pencil tiles of 256 x 205, five a row, in a 1280 x 410 sheet.
  Bitmap24 RepositoryPencilImageList;
  // The two pencil-stroke stamps, 100 x 100.
  Bitmap24 PencilStroke;
  Bitmap24 PencilStroke2;
  // The 3-D brush (94 x 95, black with the bristles in its alpha); the user
  // may replace it, StandardPaintBrush3D stays for restoring it.
  Bitmap32 PaintBrush3D;
  Bitmap32 StandardPaintBrush3D;

  void RestoreStandardPaintBrush3D() { PaintBrush3D = StandardPaintBrush3D; }

  // The 23 interface language tables, their address lines filled.
  TLanguageText EnglishText, FrenchText, GermanText, ItalianText, RussianText, PolishText, CzechText, FinnishText,
      DutchText, RomanianText, ArabicText, SpanishText, AfrikaansText, Swedishtext, GreekText, LatvianText,
      TurkishText, HungarianText, ChineseText, SerbianText, PortugueseText, JapaneseText, HangulText;
  // (Re)loads every table with `siteAddress` in its address lines.
  void LoadLanguageTables(const QString& siteAddress);

  // Donation texts, one entry a line.
  QStringList EnglishMemo, FrenchMemo, PolishMemo, ItalianMemo, SpanishMemo, HungarianMemo, JapaneseMemo,
      HangulMemo;
  // The memo of a language by its English name ("French", "Japanese" ...);
  // EnglishMemo for a language without one of its own.
  const QStringList& DonationMemo(const QString& languageName) const;
};

extern TRepository* Repository;
