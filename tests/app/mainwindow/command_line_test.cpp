/*
 * Runs argument lists through ParseCommandLine and compares the chosen action, the offending
 * option and the remaining arguments with a table. Help and version win over other arguments,
 * -silent counts as a file unless it comes first, and "--" makes everything after it a file. The
 * second test checks the version, usage and unknown-option texts in English and German.
 */
#include <gtest/gtest.h>

#include "languages/message_texts.h"
#include "mainwindow/command_line.h"
#include "mainwindow/version.h"

TEST(CommandLine, OptionsAndFiles) {
  using A = TCommandLineAction;
  const struct {
    QStringList Arguments;
    A Action;
    QString Option;
    QStringList Rest;
  } cases[] = {
      {{}, A::Run, "", {}},
      {{"photo.jpg"}, A::Run, "", {"photo.jpg"}},
      {{"--help"}, A::Help, "", {}},
      {{"-h"}, A::Help, "", {}},
      {{"--version"}, A::Version, "", {}},
      {{"photo.jpg", "--version"}, A::Version, "", {}},
      {{"--frobnicate", "--help"}, A::Help, "", {}},  // the answer wins over a refusal
      {{"--frobnicate"}, A::UnknownOption, "--frobnicate", {}},
      {{"photo.jpg", "-x", "-y"}, A::UnknownOption, "-x", {"photo.jpg"}},
      {{"-silent"}, A::Run, "", {"-silent"}},
      {{"-silent", "photo.jpg"}, A::Run, "", {"-silent", "photo.jpg"}},
      {{"photo.jpg", "-silent"}, A::UnknownOption, "-silent", {"photo.jpg"}},  // only as the first
      {{"--", "-odd name.jpg", "--help"}, A::Run, "", {"-odd name.jpg", "--help"}},
      {{"-"}, A::Run, "", {"-"}},
  };
  // The trace names the failing argument list.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arguments.join(' ').toStdString());
    const TCommandLine line = ParseCommandLine(c.Arguments);
    EXPECT_EQ(line.Action, c.Action);
    EXPECT_EQ(line.Option, c.Option);
    // The remaining arguments are only compared for the actions that keep them.
    if (c.Action == A::Run || c.Action == A::UnknownOption) {
      EXPECT_EQ(line.Arguments, c.Rest);
    }
  }
}

TEST(CommandLine, TheTextsInTheMessageLanguage) {
  EXPECT_EQ(VersionText(), QString("Vellumine ") + VellumineVersion + "\n");
  const QString usage = UsageText("vellumine");
  EXPECT_TRUE(usage.startsWith("Usage: vellumine [option] [file or address]\nTurn a photograph into an artwork\n"));
  for (const char* option : {"--help", "--version", "-silent", "http://"}) EXPECT_TRUE(usage.contains(option)) << option;
  EXPECT_EQ(UnknownOptionText("vellumine", "--x"),
            "vellumine: Unknown option: --x\nTry \"vellumine --help\" for the options.\n");
  // The message language is global, so it is set back to English for later tests.
  SetMessageLanguage("German");
  EXPECT_TRUE(UsageText("vellumine").startsWith("Aufruf: vellumine [Option] [Datei oder Adresse]\n"));
  EXPECT_TRUE(UsageText("vellumine").contains("  --version    die Version anzeigen und beenden\n"));
  SetMessageLanguage("English");
}
