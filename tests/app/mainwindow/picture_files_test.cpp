/*
 * Checks the picture-file helpers with table-driven cases: how the first command-line argument is
 * classified, how a file's leading bytes pick a picture kind, which names are proposed for saving
 * and for in-progress files, and when a save extension is appended. Each table pairs an input with
 * its expected result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mainwindow/picture_files.h"

// The http scheme and extensions match in any case, but -silent must be lowercase. A .jpe name is
// left to content sniffing, not its extension.
TEST(PictureFiles, FirstArgumentDispatch) {
  const struct {
    const char* argument;
    TStartupArgument kind;
  } cases[] = {
      {"", TStartupArgument::None},
      {"-silent", TStartupArgument::Silent},
      {"http://example.test/a.jpg", TStartupArgument::Download},
      {"HTTP://EXAMPLE.TEST/x", TStartupArgument::Download},
      {"https://example.test/a.jpg", TStartupArgument::Picture},  // only http:// downloads
      {"https://example.test/page", TStartupArgument::Ignored},
      {"/home/ann/Photo.JPG", TStartupArgument::Picture},
      {"a.jpeg", TStartupArgument::Picture},
      {"a.bmp", TStartupArgument::Picture},
      {"a.png", TStartupArgument::Picture},
      {"a.gif", TStartupArgument::Ignored},
      {"settings.VLP", TStartupArgument::ParameterFile},
      {"/tmp/dir.jpg/file", TStartupArgument::Ignored},
      {"-Silent", TStartupArgument::Ignored},
      {"steps.vls", TStartupArgument::Script},
      {"/home/ann/Steps.VLS", TStartupArgument::Script},
      {"photo.jpe", TStartupArgument::Ignored},  // opened by its content
  };
  // Streaming the argument into the failure message names the row that failed.
  for (const auto& c : cases) EXPECT_EQ(ClassifyStartupArgument(c.argument), c.kind) << c.argument;
}

// Too few bytes, including none, give no kind rather than a guess.
TEST(PictureFiles, SniffingTable) {
  using B = std::vector<uint8_t>;
  const struct {
    B bytes;
    std::optional<TPictureKind> kind;
  } cases[] = {
      {{'B', 'M', 0, 0, 0}, TPictureKind::Bmp},
      {{'G', 'I', 'F', '8', '9'}, TPictureKind::Gif},
      {{0x89, 'P', 'N', 'G', 0x0D}, TPictureKind::Png},
      {{0xFF, 0xD8, 0xFF, 0xE0, 0}, TPictureKind::Jpeg},
      {{'<', 'h', 't', 'm', 'l'}, std::nullopt},
      {{0xFF}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SniffPictureKind(c.bytes), c.kind);
}

TEST(PictureFiles, ProposedNames) {
  const std::array<int, 5> sliders{10, 20, 30, 40, 50};
  // With the flag set, the name joins the prefix, source stem, effect name and the five slider
  // values in order with underscores, and the result is always .jpg.
  EXPECT_EQ(ProposedSaveName("portrait.jpg", true, "Pencil sketch 1", sliders),
            "Vellumine_portrait_Pencil sketch 1_10_20_30_40_50.jpg");
  EXPECT_EQ(ProposedSaveName("portrait.jpg", false, "Pencil sketch 1", sliders), "portrait_Vellumine.jpg");
  // A source already bearing the default name, or an empty one, yields the default name whatever
  // the flag.
  EXPECT_EQ(ProposedSaveName("Vellumine image", true, "x", sliders), "Vellumine image.jpg");
  EXPECT_EQ(ProposedSaveName("", false, "x", sliders), "Vellumine image.jpg");
  // Characters, not bytes, are dropped from the source name.
  EXPECT_EQ(ProposedSaveName("été.png", false, "", sliders), "été_Vellumine.jpg");
  // Nothing taken from the names can lead out of the chosen folder.
  EXPECT_EQ(ProposedSaveName("../../etc/x.jpg", true, "a/b\n", sliders), "Vellumine_....etcx_ab_10_20_30_40_50.jpg");
  // A dot inside the source name does not eat the slider values.
  EXPECT_EQ(ProposedSaveName("IMG_2024.01.05.jpg", true, "Vivify photo", sliders),
            "Vellumine_IMG_2024.01.05_Vivify photo_10_20_30_40_50.jpg");

  // The count goes before the stem, except after the default name, where it follows.
  EXPECT_EQ(ProposedInProgressName(42, "lake.png"), "Vellumine 42 lake.jpg");
  EXPECT_EQ(ProposedInProgressName(7, "Vellumine image"), "Vellumine image 7.jpg");
}

TEST(PictureFiles, SaveExtensions) {
  // A .jpeg name is not taken as a Jpeg extension, so .jpg is added, while .JPG is kept because
  // case is ignored.
  EXPECT_EQ(WithSaveExtension("photo.jpeg", TPictureKind::Jpeg), "photo.jpeg.jpg");
  EXPECT_EQ(WithSaveExtension("photo.JPG", TPictureKind::Jpeg), "photo.JPG");
  EXPECT_EQ(WithSaveExtension("photo", TPictureKind::Png), "photo.png");
  EXPECT_EQ(WithSaveExtension("photo.PNG", TPictureKind::Png), "photo.PNG");
  EXPECT_EQ(WithSaveExtension("photo", TPictureKind::Bmp), "photo.bmp");
  // A dot in a folder name is not read as an extension.
  EXPECT_EQ(WithSaveExtension("/pictures.d/photo", TPictureKind::Bmp), "/pictures.d/photo.bmp");
  EXPECT_EQ(WithSaveExtension("photo.BMP", TPictureKind::Bmp), "photo.BMP");
  // An existing extension of another kind is kept, not replaced.
  EXPECT_EQ(WithSaveExtension("photo.png", TPictureKind::Bmp), "photo.png");
}
