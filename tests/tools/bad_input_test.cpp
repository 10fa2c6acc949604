// Every quill command against mistakes on its command line: asking for help, an output that
// is one of the inputs, a folder where a file belongs.
#include "support/pack_fixture.h"
#include "support/run.h"
#include "support/script_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Runs 17 command forms with both --help and -h, 34 runs in all. A pass needs exit code 0, the
// usage on stdout, an empty stderr and no new file, so a command that takes the help word for an
// output path fails here even if it also prints its usage.
TEST(QuillHelpTest, EverySubcommandAnswersHelpWithItsUsageAndTouchesNothing) {
    struct HELPCASE {
        std::vector<std::string> args;
        // Compared as a prefix over its own length, so the rest of the usage text can change
        // without touching this table.
        const char* pszUsage; // how the usage on stdout starts
    };
    // The commands of one group answer with the same text: script disasm --help is expected to
    // begin with the script build line, as is plain script --help. The last row, with no words, is
    // quill --help itself.
    const HELPCASE aCase[] = {
        {{"script", "build"}, "usage: quill script build SRC... -o DIR\n"},
        {{"script", "disasm"}, "usage: quill script build SRC... -o DIR\n"},
        {{"script", "members"}, "usage: quill script build SRC... -o DIR\n"},
        {{"pack", "build"}, "usage: quill pack build MANIFEST -o PACK\n"},
        {{"pack", "list"}, "usage: quill pack build MANIFEST -o PACK\n"},
        {{"pack", "extract"}, "usage: quill pack build MANIFEST -o PACK\n"},
        {{"rgb", "build"}, "usage: quill rgb build INPUT -o FILE.RGB\n"},
        {{"pcx", "from-png"}, "usage: quill pcx from-png IN.png OUT.pcx"},
        {{"pcx", "to-png"}, "usage: quill pcx from-png IN.png OUT.pcx"},
        {{"data", "build"}, "usage: quill data build SRC DIR\n"},
        {{"script"}, "usage: quill script build SRC... -o DIR\n"},
        {{"pack"}, "usage: quill pack build MANIFEST -o PACK\n"},
        {{"rgb"}, "usage: quill rgb build INPUT -o FILE.RGB\n"},
        {{"pcx"}, "usage: quill pcx from-png IN.png OUT.pcx"},
        {{"data"}, "usage: quill data build SRC DIR\n"},
        {{"check"}, "usage: quill check DIR [--src PATH...]\n"},
        {{}, "usage: quill COMMAND ...\n"},
    };
    TempDir dir;
    // Declared after dir, so it is destroyed first: the process leaves the folder before TempDir
    // removes it.
    WorkingDir cwd(dir.Path()); // "--help" would be a file here
    for (const auto& c : aCase)
        for (const char* pszHelp : {"--help", "-h"}) {
            std::string sWhat = "quill";
            for (const auto& a : c.args)
                sWhat += " " + a;
            sWhat += std::string(" ") + pszHelp;
            std::vector<std::string> args = c.args;
            args.push_back(pszHelp);
            // Extra words that would otherwise be read as paths.
            if (args.size() == 3 && args[1] == "build" && args[0] != "script" &&
                args[0] != "data") {
                // Of the rows, pack build and rgb build come here, giving for example rgb build
                // --help -o DIR/out. Read as an ordinary command that line is complete, with
                // --help as its INPUT, so the help word has to win over it.
                args.push_back("-o");
                args.push_back(dir / "out");
            }
            RUNRESULT r = RunQuill(args);
            EXPECT_EQ(r.nExit, 0) << sWhat << "\n" << r.sErr;
            // compare stops at the end of the output, so one that is too short differs instead of
            // being read past its end.
            EXPECT_EQ(r.sOut.compare(0, strlen(c.pszUsage), c.pszUsage), 0) << sWhat << "\n"
                                                                            << r.sOut;
            EXPECT_EQ(r.sErr, "") << sWhat;
            EXPECT_FALSE(PathExists(dir / "out")) << sWhat;
            EXPECT_FALSE(PathExists(dir / "--help")) << sWhat;
            EXPECT_FALSE(PathExists(dir / "-h")) << sWhat;
        }
}

// Inputs of every kind in one folder: a picture, a sprite manifest, a colour list, a PCX, a
// colour map and compiled scripts.
class SameFileTest : public ::testing::Test {
  protected:
    // Builds valid inputs for the commands the tests below run. The order follows the files:
    // box.png before the PCX made from it, colours.txt before the colour map, main.qs before the
    // compiled scripts. The assertions are fatal, and googletest then skips the test body, so a
    // test does not run against half a folder.
    void SetUp() override {
        WriteIndexedPicture(dir / "box.png", 2, 2, {1, 2, 3, 4});
        // This gives pack build three inputs, the manifest itself and the two files it names, and
        // the cases below aim the output at each of the three.
        dir.Write("box.manifest", "pack sprites\nsprite box box.png\nraw blob blob.bin\n");
        dir.Write("blob.bin", "raw bytes");
        dir.Write("colours.txt", "1 2 3\n");
        ASSERT_EQ(RunQuill({"pcx", "from-png", dir / "box.png", dir / "box.pcx"}).nExit, 0);
        ASSERT_EQ(RunQuill({"rgb", "build", dir / "colours.txt", "-o", dir / "map.RGB"}).nExit, 0);
        ASSERT_TRUE(MakeFolder(dir / "data")) << dir / "data";
        // sub has to exist for DIR/sub/../box.png to resolve, since the system walks into sub
        // before going back up.
        ASSERT_TRUE(MakeFolder(dir / "sub")) << dir / "sub";
        dir.Write("data/main.qs", "entry E { }\n");
        // Leaves data/Kipo.O and data/Kipo.KWI, which script disasm takes as inputs when it is
        // given the folder.
        ASSERT_EQ(RunQuill({"script", "build", dir / "data/main.qs", "-o", dir / "data"}).nExit, 0);
    }

    TempDir dir;
};

// Some outputs are spelled differently from the input, through /./ or /sub/../, so comparing the
// path texts would not find the clash. The message shows the output as it was typed and then the
// input in its own spelling.
TEST_F(SameFileTest, AnOutputThatIsAnInputIsRefusedAndTheInputKept) {
    struct SAMECASE {
        std::vector<std::string> args; // "DIR/" is the test's folder
        const char* pszInput;          // the file that must stay as it was
        const char* pszMessage;        // on stderr, "DIR/" again the folder
    };
    const SAMECASE aCase[] = {
        {{"pack", "build", "DIR/box.manifest", "-o", "DIR/box.manifest"},
         "box.manifest",
         "DIR/box.manifest: error: would replace the input DIR/box.manifest\n"},
        {{"pack", "build", "DIR/box.manifest", "-o", "DIR/sub/../box.png"},
         "box.png",
         "DIR/sub/../box.png: error: would replace the input DIR/box.png\n"},
        {{"pack", "build", "DIR/box.manifest", "-o", "DIR/./blob.bin"},
         "blob.bin",
         "DIR/./blob.bin: error: would replace the input DIR/blob.bin\n"},
        {{"rgb", "build", "DIR/colours.txt", "-o", "DIR/colours.txt"},
         "colours.txt",
         "DIR/colours.txt: error: would replace the input DIR/colours.txt\n"},
        {{"rgb", "build", "DIR/box.pcx", "-o", "DIR/./box.pcx"},
         "box.pcx",
         "DIR/./box.pcx: error: would replace the input DIR/box.pcx\n"},
        {{"pcx", "from-png", "DIR/box.png", "DIR/box.png"},
         "box.png",
         "DIR/box.png: error: would replace the input DIR/box.png\n"},
        {{"pcx", "from-png", "DIR/box.png", "DIR/map.RGB", "--map", "DIR/map.RGB"},
         "map.RGB",
         "DIR/map.RGB: error: would replace the input DIR/map.RGB\n"},
        {{"pcx", "to-png", "DIR/box.pcx", "DIR/sub/../box.pcx"},
         "box.pcx",
         "DIR/sub/../box.pcx: error: would replace the input DIR/box.pcx\n"},
        {{"script", "disasm", "DIR/data", "-o", "DIR/data/Kipo.O"},
         "data/Kipo.O",
         "DIR/data/Kipo.O: error: would replace the input DIR/data/Kipo.O\n"},
        {{"script", "disasm", "DIR/data", "-o", "DIR/data/./Kipo.KWI"},
         "data/Kipo.KWI",
         "DIR/data/./Kipo.KWI: error: would replace the input DIR/data/Kipo.KWI\n"},
    };
    // Puts the real folder in place of DIR, at the start of the text or after a space, and keeps
    // the slash. In "DIR/box.png: error: would replace the input DIR/box.png" the first path is
    // handled by the prefix test and the second by the loop. An option such as -o passes through
    // unchanged.
    auto Expand = [&](std::string s) {
        if (s.compare(0, 4, "DIR/") == 0)
            s = dir.Path() + s.substr(3);
        for (size_t n; (n = s.find(" DIR/")) != std::string::npos;)
            s.replace(n + 1, 3, dir.Path());
        return s;
    };
    for (const auto& c : aCase) {
        std::vector<std::string> args;
        for (const auto& a : c.args)
            args.push_back(Expand(a));
        std::string sWhat = c.args[0] + " " + c.args[1] + " -> " + c.args.back();
        std::string sBefore = ReadFile(dir / c.pszInput);
        // An input that was empty beforehand would still compare equal after being truncated, and
        // the comparison at the end would prove nothing.
        ASSERT_FALSE(sBefore.empty()) << sWhat;
        RUNRESULT r = RunQuill(args);
        EXPECT_EQ(r.nExit, 1) << sWhat;
        EXPECT_EQ(r.sErr, Expand(c.pszMessage)) << sWhat;
        EXPECT_EQ(ReadFile(dir / c.pszInput), sBefore) << sWhat;
    }
}

// script build takes a folder as its output, so the files it would replace are not named on the
// command line. In the first half Kipo.O clashes with a source, in the second Kipo.KWI clashes
// with an included file.
TEST_F(SameFileTest, ScriptBuildRefusesToWriteOverASourceOrAnInclude) {
    // Sources may carry any name, even the name of the compiled files.
    dir.Write("data/Kipo.O", "entry E { }\n");
    RUNRESULT r = RunQuill({"script", "build", dir / "data/Kipo.O", "-o", dir / "data"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.sErr, dir / "data/Kipo.O: error: would replace the input " + dir / "data/Kipo.O\n");
    EXPECT_EQ(ReadFile(dir / "data/Kipo.O"), "entry E { }\n");

    // The refused build left the source text in data/Kipo.O, so this is that text and not compiled
    // code. Comparing it after the second build shows that a clash on Kipo.KWI also stops Kipo.O
    // from being written.
    std::string sObject = ReadFile(dir / "data/Kipo.O");
    dir.Write("sub/main.qs", "include \"../data/Kipo.KWI\";\n");
    dir.Write("data/Kipo.KWI", "entry F { }\n");
    r = RunQuill({"script", "build", dir / "sub/main.qs", "-o", dir / "data"});
    EXPECT_EQ(r.nExit, 1);
    // The include is named by the folder of the file that includes it, joined with the path as
    // written, which is why sub/.. stays in the message.
    EXPECT_EQ(r.sErr, dir / "data/Kipo.KWI: error: would replace the input " +
                          dir / "sub/../data/Kipo.KWI\n");
    EXPECT_EQ(ReadFile(dir / "data/Kipo.KWI"), "entry F { }\n");
    EXPECT_EQ(ReadFile(dir / "data/Kipo.O"), sObject);
}

// Entry names become file names in the target folder, so Own.Tdp and map.RGB would land on the
// very files the command is reading. Each clash gives its own error line and the extraction goes
// on, with exit code 1 at the end.
TEST_F(SameFileTest, ExtractNeverWritesOverThePackOrItsColourMap) {
    // Entries named like the pack and like the colour map, extracted into their own folder.
    dir.Write("sub/own.manifest", "pack sprites\nraw Own.Tdp ../blob.bin\nraw map.RGB ../blob.bin\n"
                                  "sprite box ../box.png\n");
    // The ../ paths in the manifest are taken from the manifest's own folder, sub; the test does
    // not change the working directory.
    ASSERT_EQ(
        RunQuill({"pack", "build", dir / "sub/own.manifest", "-o", dir / "sub/Own.Tdp"}).nExit, 0);
    ASSERT_EQ(RunQuill({"rgb", "build", dir / "colours.txt", "-o", dir / "sub/map.RGB"}).nExit, 0);
    std::string sPack = ReadFile(dir / "sub/Own.Tdp");
    std::string sMap = ReadFile(dir / "sub/map.RGB");
    RUNRESULT r = RunQuill(
        {"pack", "extract", dir / "sub/Own.Tdp", dir / "sub", "--map", dir / "sub/map.RGB"});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.sErr, dir / "sub/Own.Tdp: error: would replace the input " + dir / "sub/Own.Tdp\n" +
                          dir / "sub/map.RGB: error: would replace the input " +
                          dir / "sub/map.RGB\n");
    EXPECT_EQ(ReadFile(dir / "sub/Own.Tdp"), sPack);
    EXPECT_EQ(ReadFile(dir / "sub/map.RGB"), sMap);
    // The other entries are written.
    EXPECT_TRUE(PathExists(dir / "sub/box.png"));
}

// Folders are given directly as arguments and also named inside other files. The reason is the
// same each time, but a folder named inside a file is reported at the place that names it:
// raw.manifest:2, or include.qs:1:9, where column 9 is the opening quote after the eight
// characters of include and its space.
TEST(FolderInputTest, AFolderWhereAFileBelongsIsNamedWithTheReason) {
    TempDir dir;
    ASSERT_TRUE(MakeFolder(dir / "folder")) << dir / "folder";
    ASSERT_TRUE(MakeFolder(dir / "folder.png")) << dir / "folder.png";
    WriteIndexedPicture(dir / "box.png", 2, 2, {1, 2, 3, 4});
    WriteRgbaPicture(dir / "rgba.png", 1, 1, {1, 2, 3, 255});
    dir.Write("raw.manifest", "pack sprites\nraw blob folder\n");
    dir.Write("picture.manifest", "pack sprites\nsprite box folder.png\n");
    dir.Write("sprites.manifest", "pack animations\nsprites folder\nhit 0 0 0 1 1\n");
    dir.Write("include.qs", "include \"folder\";\nentry E { }\n");
    struct FOLDERCASE {
        std::vector<std::string> args;
        // Empty for pack list, which has no output file to look for.
        const char* pszOutput;  // what must not be written
        const char* pszMessage; // on stderr; "DIR/" is the test's folder
    };
    const FOLDERCASE aCase[] = {
        {{"pack", "build", "raw.manifest", "-o", "out"},
         "out",
         "DIR/raw.manifest:2: error: DIR/folder: cannot read: Is a directory\n"},
        {{"pack", "build", "picture.manifest", "-o", "out"},
         "out",
         "DIR/picture.manifest:2: error: DIR/folder.png: cannot open: Is a directory\n"},
        {{"pack", "build", "sprites.manifest", "-o", "out"},
         "out",
         "DIR/sprites.manifest:2: error: DIR/folder: cannot read: Is a directory\n"},
        {{"pack", "build", "folder", "-o", "out"},
         "out",
         "DIR/folder: error: cannot read: Is a directory\n"},
        {{"pack", "list", "folder"}, "", "DIR/folder: error: cannot open: Is a directory\n"},
        {{"pack", "extract", "folder", "out"},
         "out",
         "DIR/folder: error: cannot open: Is a directory\n"},
        {{"script", "build", "folder", "-o", "out"},
         "out",
         "DIR/folder: error: cannot read the file: Is a directory\n"},
        {{"script", "build", "include.qs", "-o", "out"},
         "out",
         "DIR/include.qs:1:9: error: cannot read the include file 'folder': Is a directory\n"},
        {{"pcx", "to-png", "folder", "out"},
         "out",
         "DIR/folder: error: cannot read: Is a directory\n"},
        {{"pcx", "from-png", "folder.png", "out"},
         "out",
         "DIR/folder.png: error: cannot open: Is a directory\n"},
        {{"pcx", "from-png", "rgba.png", "out", "--map", "folder"},
         "out",
         "DIR/folder: error: cannot read: Is a directory\n"},
        {{"rgb", "build", "folder", "-o", "out"},
         "out",
         "DIR/folder: error: cannot read: Is a directory\n"},
        {{"rgb", "build", "folder.png", "-o", "out"},
         "out",
         "DIR/folder.png: error: cannot open: Is a directory\n"},
    };
    for (const auto& c : aCase) {
        std::vector<std::string> args;
        // Command words and options stay as they are and other words become paths in the folder,
        // so raw.manifest turns into DIR/raw.manifest. A new case that uses a further command word
        // has to add it here, and a test file cannot be named like one of these words.
        for (const auto& a : c.args)
            args.push_back(a == "pack" || a == "script" || a == "pcx" || a == "rgb" ||
                                   a == "build" || a == "list" || a == "extract" || a == "to-png" ||
                                   a == "from-png" || a[0] == '-'
                               ? a
                               : dir / a);
        std::string sWhat;
        for (const auto& a : c.args)
            sWhat += a + " ";
        std::string sMessage = c.pszMessage;
        // A message can hold two paths, such as DIR/raw.manifest:2 and DIR/folder, so the search
        // repeats until none is left.
        for (size_t n; (n = sMessage.find("DIR/")) != std::string::npos;)
            sMessage.replace(n, 3, dir.Path());
        RUNRESULT r = RunQuill(args);
        EXPECT_EQ(r.nExit, 1) << sWhat;
        EXPECT_EQ(r.sErr, sMessage) << sWhat;
        if (*c.pszOutput) {
            EXPECT_FALSE(PathExists(dir / c.pszOutput)) << sWhat;
        }
    }
}

} // namespace
