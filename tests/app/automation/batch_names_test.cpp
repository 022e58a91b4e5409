// Where a batch run writes each result and in which format, and the open
// dialog's filter in any case.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <vector>

#include "automation/batch_names.h"
#include "platform/file_dialogs.h"

namespace {

// Names keeps each output's Path in input order, so a whole batch's naming can be checked with one
// QStringList comparison.
QStringList Names(const std::vector<TBatchOutput>& outputs) {
  QStringList names;
  for (const auto& o : outputs) names << o.Path;
  return names;
}

TEST(BatchNames, OutputNamesFollowTheInputAndTheWritableExtensions) {
  struct Case {
    const char* input;
    const char* folder;
    const char* output;
    TBatchFormat format;
  };
  // The cases show these rules: the folder works the same with or without a trailing slash. The
  // extension keeps its case. A GIF input or an input with no extension becomes .bmp. Only the
  // last dot of the file name starts the extension, so a dot in a folder such as "/a.b" does not
  // count. An empty folder gives the bare name.
  const Case cases[] = {
      {"/a/b.png", "/out", "/out/b_Vellumine.png", TBatchFormat::Png},
      {"/a/b.png", "/out/", "/out/b_Vellumine.png", TBatchFormat::Png},
      {"/a/x.jpeg", "/out/", "/out/x_Vellumine.jpeg", TBatchFormat::Jpeg},
      {"/a/Beach.JPG", "/out/", "/out/Beach_Vellumine.JPG", TBatchFormat::Jpeg},
      {"/a/y.bmp", "/out/", "/out/y_Vellumine.bmp", TBatchFormat::Bmp},
      {"/a/P.Png", "/out/", "/out/P_Vellumine.Png", TBatchFormat::Png},
      {"/a/x.gif", "/out/", "/out/x_Vellumine.bmp", TBatchFormat::Bmp},
      {"/a.b/c", "/out/", "/out/c_Vellumine.bmp", TBatchFormat::Bmp},
      {"/a/two.dots.jpg", "/out/", "/out/two.dots_Vellumine.jpg", TBatchFormat::Jpeg},
      {"/a/b.png", "", "b_Vellumine.png", TBatchFormat::Png},
  };
  // The format is worked out again from the produced name alone, so each case checks that the name
  // and the format agree.
  for (const Case& c : cases) {
    const QString out = BatchOutputName(c.input, c.folder);
    EXPECT_EQ(out, c.output) << c.input;
    EXPECT_EQ(BatchOutputFormat(out), c.format) << c.input;
  }
}

TEST(BatchNames, InputsSharingAnOutputAreNumbered) {
  // Three inputs share the stem "beach" and the .jpg extension, so numbering follows list order:
  // _2, then _3. The .png output differs by extension and keeps the plain name, and the .gif input
  // becomes .bmp.
  const auto outputs = BatchOutputNames({"/p/beach.jpg", "/q/beach.jpg", "/r/beach.jpg", "/p/beach.png", "/p/beach.gif"}, "/out");
  EXPECT_EQ(Names(outputs), QStringList({"/out/beach_Vellumine.jpg", "/out/beach_Vellumine_2.jpg",
                                          "/out/beach_Vellumine_3.jpg", "/out/beach_Vellumine.png",
                                          "/out/beach_Vellumine.bmp"}));
  // Renamed is set only on the outputs that got a number.
  EXPECT_FALSE(outputs[0].Renamed);
  EXPECT_TRUE(outputs[1].Renamed);
  EXPECT_TRUE(outputs[2].Renamed);
  EXPECT_FALSE(outputs[3].Renamed);
  // An input whose own name ends like a numbered one does not collide.
  EXPECT_EQ(Names(BatchOutputNames({"/p/x.gif", "/q/x.bmp", "/r/x_Vellumine_2.gif"}, "/o/")),
            QStringList({"/o/x_Vellumine.bmp", "/o/x_Vellumine_2.bmp", "/o/x_Vellumine_2_Vellumine.bmp"}));
}

// The dialog gets five filters, and the first lists every accepted pattern after its "(".
TEST(BatchNames, TheOpenFilterMatchesPictureNamesInAnyCase) {
  const QStringList filters = FileDialogs::AnyCaseNameFilters(BatchOpenFilter);
  ASSERT_EQ(filters.size(), 5);
  EXPECT_TRUE(filters[0].startsWith("All Image Files ("));
  // section('(', 1) keeps what follows the first "(", and chopped(1) drops the closing ")",
  // leaving space-separated wildcards.
  const QString patterns = filters[0].section('(', 1).chopped(1);
  auto matches = [&](const QString& name) {
    for (const QString& p : patterns.split(' '))
      if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(p)).match(name).hasMatch()) return true;
    return false;
  };
  // GIF pictures are read (and written as BMP), so they are offered too.
  for (const char* name : {"a.jpg", "B.JPG", "c.Jpeg", "d.pNg", "e.BMP", "f.gif", "g.GIF"})
    EXPECT_TRUE(matches(name)) << name;
  // "b.jpg.txt" must fail, so each wildcard has to match the whole name. A bare "png" with no dot
  // and a TIFF name are not offered either.
  for (const char* name : {"b.jpg.txt", "png", "h.tif"}) EXPECT_FALSE(matches(name)) << name;
  EXPECT_TRUE(filters[4].startsWith("GIF Image Files ("));
}

}  // namespace
