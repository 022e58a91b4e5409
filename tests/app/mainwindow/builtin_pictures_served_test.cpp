/*
 * Installs a fresh repository as the global one and asks the running program's render host for
 * each named built-in picture. Each name must resolve to a picture with the listed width and
 * height. The previous repository is put back afterwards.
 */
#include <gtest/gtest.h>

#include "imaging/effects/ink_sketches.h"
#include "imaging/effects/pencil_sketch.h"
#include "languages/U_Repository.h"
#include "mainwindow/program_host.h"
#include "tests/app/program_windows.h"

// Every picture an effect asks the host for is there in the running program.
TEST(BuiltInPicturesServed, TheEffectsFindTheirPictures) {
  ProgramWindows windows;
  TRepository* saved = Repository;
  TRepository repository;
  Repository = &repository;
  const struct {
    const char* name;
    int width, height;
  } cases[] = {
      {PencilTexturePictureName, 512, 166}, {HatchTilesPictureName, 300, 600}, {"Image1", 1452, 1032},
      {"Image4", 256, 256},  {"BrushImage", 250, 250},  {"PencilStroke", 100, 100},
      {"PencilStroke2", 100, 100}, {"RepositoryPencilImageList", 1280, 410},
      {"Watercolor_Texture", 1024, 768}, {"Impasto_Texture2", 1024, 768},
      {"Form1ImageList2", 1250, 2000}, {"PencilImage", 500, 500},
  };
  for (const auto& c : cases) {
    const Bitmap24* p = TheRenderHost().BuiltInPicture(c.name);
    // The assertion stops at the first missing name, before its size is read.
    ASSERT_NE(p, nullptr) << c.name;
    EXPECT_EQ(p->Width(), c.width) << c.name;
    EXPECT_EQ(p->Height(), c.height) << c.name;
  }
  Repository = saved;
}
