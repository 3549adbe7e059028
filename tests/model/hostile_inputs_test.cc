// Runs of the program on hostile inputs: bytes that are no text, a full chunk
// table, giant lines and syllables, folders instead of input files, streams of
// one chunk. Every run must end normally, say what went wrong on standard
// output and leave its inputs alone; the big inputs are made at run time.
#include "hostile_support.h"

namespace {

// Bytes that are no text: NUL bytes, invalid UTF-8, lone carriage returns.
// Syllables and item names are compared byte for byte, so a name holding
// such bytes must still find its syllable.
TEST(HostileBytes, RunsCompleteAndOddBytesStillMatch) {
  struct Case {
    const char* name;
    std::string param;
    std::string corpus;
    bool finalLexicon;                   // the parameters ask for the final lexicon
    std::vector<std::string> syllables;  // all of the corpus's, when known
    int matchedItems;                    // items that name a syllable, so never read 10
  };
  const std::string nulSyllables[] = {"ka\0/"s, "mi/", "\0/"s};
  const std::string utf8Syllables[] = {"\xff\xfe/", "\xc3\x28/", "\xed\xa0\x80/", "\xc0\xaf/"};
  const std::vector<Case> cases = {
      {"garbage corpus", params("2"), garbage(1, 20000), true, {}, 0},
      {"garbage parameters", garbage(2, 3000), repeat("ba/bi/bu//", 40), false, {}, 0},
      {"garbage in both", garbage(3, 3000), garbage(4, 20000), false, {}, 0},
      {"NUL bytes",
       "p\n2\0x\n-\n-\n150\0\n25\n-\n-\n-\n-\n-\n-\n-\n-\n2\n"s + nulSyllables[0] + "\n" +
           nulSyllables[2] + "\n",
       repeat(nulSyllables[0] + nulSyllables[1] + nulSyllables[2] + "/", 40),
       true,
       {nulSyllables[0], nulSyllables[1], nulSyllables[2]},
       2},
      {"invalid UTF-8 and lone carriage returns",
       params("2", "150", "25", {utf8Syllables[0], utf8Syllables[3]}),
       repeat(utf8Syllables[0] + utf8Syllables[1] + "\r" + utf8Syllables[2] + utf8Syllables[3] +
                  "/\r\n",
              40),
       true,
       {utf8Syllables[0], utf8Syllables[1], "\r" + utf8Syllables[2], utf8Syllables[3]},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.write("param03.tmp", c.param);
    box.write("corpus.tmp", c.corpus);
    const Outcome run = box.run();
    EXPECT_TRUE(endedCleanly(run));
    const std::string curves = box.read("graph03.tmp");
    EXPECT_EQ(curves.compare(0, 7, "curves\n"), 0) << curves.substr(0, 100);
    if (c.finalLexicon) {
      const Lexicon lexicon = parseLexicon(box.read("result03.tmp"));
      ASSERT_TRUE(lexicon.wellFormed);
      for (const std::string& text : lexicon.texts) {
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '/');
      }
      if (!c.syllables.empty()) {
        for (const std::string& syllable : c.syllables) {
          EXPECT_EQ(std::count(lexicon.texts.begin(), lexicon.texts.end(), syllable), 1);
        }
        for (const std::string& text : lexicon.texts) EXPECT_TRUE(spelledBy(text, c.syllables));
      }
    }
    if (c.matchedItems > 0) {
      const std::vector<std::string> lines = splitLines(curves);
      EXPECT_EQ(lines.size(), 1u + 10u * c.matchedItems);
      EXPECT_EQ(std::count(lines.begin(), lines.end(), " 10 "), 0) << curves;
    }
  }
}

// Ids 1 to 9999 serve terminal and composite chunks together. A creation that
// finds the table full is refused, and only the first refusal of a run is
// reported; learning goes on.
TEST(HostileTableFull, FirstRefusalReportedOnceAndRunGoesOn) {
  std::string distinct;  // more syllables than the table holds, then a pair that recurs
  for (int i = 0; i < 10100; ++i) distinct += "s" + std::to_string(i) + "/";
  distinct += repeat("s1/s2/", 50);
  // 9990 syllables each between boundaries, then words over four more
  // syllables: terminals leave five free ids, and the words' pairs, recurring in
  // a large memory, become more chunks than that.
  std::string filling;
  for (int i = 0; i < 9990; ++i) filling += "s" + std::to_string(i) + "//";
  for (int i = 0; i < 20; ++i) {
    filling += "ka/mi//mi/po//po/tu//tu/ka//ka/po//mi/tu//ka/mi/po//po/tu/ka//tu/mi//po/ka//";
  }
  struct Case {
    const char* name;
    std::string stimuli;
    std::string corpus;
  };
  const Case cases[] = {
      {"terminal chunks overflow at loading", "150", distinct},
      {"composite chunks fill the table while learning", "1000", filling},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    // Result mode 0: no result file, whose lexicon would be large.
    box.write("param03.tmp", params("0", c.stimuli));
    box.write("corpus.tmp", c.corpus);
    const Outcome run = box.run();
    EXPECT_TRUE(endedCleanly(run));
    EXPECT_EQ(withoutBar(run.out), kTableFull);
    // The bar goes on after the message.
    const size_t message = run.out.find(kTableFull);
    ASSERT_NE(message, std::string::npos);
    EXPECT_NE(run.out.find('_', message), std::string::npos);
    EXPECT_EQ(box.read("graph03.tmp"), "curves\n");
    EXPECT_FALSE(fs::exists(box.path("result03.tmp")));
  }
}

// A corpus of one line of 50 MB: without "/" it holds no syllable; text after
// the last "/" is dropped whatever its length.
TEST(HostileGiantInput, FiftyMegabyteLine) {
  const std::string line(50u << 20, 'x');
  struct Case {
    const char* name;
    std::string corpus;
    std::string out;
    std::string result;
  };
  const Case cases[] = {
      {"no slash at all", line, "", " 0 \n"},
      // One syllable and a boundary: one step, 1 of 2 ids gives 40 of 80.
      {"after the last slash", "ka//" + line, std::string(40, '_'), " 1 \nka/\n 0 \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    box.write("param03.tmp", params("2"));
    box.write("corpus.tmp", c.corpus);
    const Outcome run = box.run();
    EXPECT_TRUE(endedCleanly(run));
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(box.read("result03.tmp"), c.result);
    EXPECT_EQ(box.read("graph03.tmp"), "curves\n");
  }
}

// Syllables of several MB, in chunks, in the focus, in every listing and in a
// target item's name.
TEST(HostileGiantInput, MegabyteSyllables) {
  const std::string a = std::string(3u << 20, 'a') + "/";
  const std::string b = std::string(2u << 20, 'b') + "/";
  const std::string c = std::string(1u << 20, 'c') + "/";
  {
    SCOPED_TRACE("final lexicon");
    Sandbox box;
    box.write("param03.tmp", params("2", "150", "25", {a + b}));
    box.write("corpus.tmp", repeat(a + b + a + b + c + "/", 3));
    const Outcome run = box.run();
    EXPECT_TRUE(endedCleanly(run));
    // 18 ids make blocks of one value: the 15 syllables give 15 averages, of
    // which the 5 beyond the tenth are dropped.
    EXPECT_EQ(withoutBar(run.out), repeat(kAveragesFull, 5));
    const Lexicon lexicon = parseLexicon(box.read("result03.tmp"));
    ASSERT_TRUE(lexicon.wellFormed);
    for (const std::string& syllable : {a, b, c}) {
      EXPECT_EQ(std::count(lexicon.texts.begin(), lexicon.texts.end(), syllable), 1);
    }
    for (const std::string& text : lexicon.texts) EXPECT_TRUE(spelledBy(text, {a, b, c}));
    const std::vector<std::string> curves = splitLines(box.read("graph03.tmp"));
    ASSERT_EQ(curves.size(), 11u);
    EXPECT_EQ(curves[0], "curves");
  }
  {
    // Boundaries after every syllable: each step's focus is that syllable
    // alone, so every block is known but for codelengths and listing order.
    SCOPED_TRACE("a block per step");
    Sandbox box;
    box.write("param03.tmp", params("1"));
    box.write("corpus.tmp", a + "/" + b + "/" + c + "/");
    const Outcome run = box.run();
    EXPECT_TRUE(endedCleanly(run));
    EXPECT_EQ(withoutBar(run.out), "");
    const std::vector<std::string> lines = splitLines(box.read("result03.tmp"));
    ASSERT_EQ(lines.size(), 3u * 12u);
    size_t position = 1;
    int step = 0;
    for (const std::string& syllable : {a, b, c}) {
      const std::string* block = &lines[12 * step++];
      position += syllable.size();
      EXPECT_EQ(block[0], " " + std::to_string(step) + " ");
      EXPECT_EQ(block[1], " " + std::to_string(position) + " ");
      EXPECT_TRUE(block[2] == " " + syllable + "  <------  " + syllable);
      EXPECT_EQ(block[3], " 1 ");
      EXPECT_TRUE(block[4] == syllable);
      EXPECT_EQ(block[5], " 3 ");
      std::vector<std::string> listed = {block[6], block[8], block[10]};
      std::sort(listed.begin(), listed.end());
      EXPECT_TRUE(listed == std::vector<std::string>({a, b, c}));
    }
  }
}

// An input file that is a folder cannot be opened: the run goes on without it
// (construction values, or an empty corpus) and leaves the folder alone.
TEST(HostileInputs, FoldersInsteadOfInputFiles) {
  const std::string paramMessage =
      "ERREUR : impossible d'ouvrir le fichier des parametres en lecture\n";
  const std::string corpusMessage = "ERREUR : impossible d'ouvrir le fichier en lecture\n";
  struct Case {
    const char* name;
    bool paramFolder;
    bool corpusFolder;
    std::string messages;
    std::string result;  // "<none>" when no result file may exist
  };
  const Case cases[] = {
      // Construction values: a block per step; the first consumes "ba/".
      {"parameter file", true, false, paramMessage, "blocks"},
      // The final lexicon of an empty table.
      {"corpus file", false, true, corpusMessage, " 0 \n"},
      // A block per step, but no step at all.
      {"both", true, true, paramMessage + corpusMessage, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox box;
    for (auto [name, folder, text] :
         {std::tuple<const char*, bool, std::string>{"param03.tmp", c.paramFolder, params("2")},
          std::tuple<const char*, bool, std::string>{"corpus.tmp", c.corpusFolder,
                                                     "ba//bi//ba//"}}) {
      if (folder) {
        fs::create_directory(box.path(name));
        writeFile(box.path(name) / "inside", "kept\n");
      } else {
        box.write(name, text);
      }
    }
    const Outcome run = box.run();
    EXPECT_TRUE(endedCleanly(run));
    EXPECT_EQ(withoutBar(run.out), c.messages);
    for (const char* name : {"param03.tmp", "corpus.tmp"}) {
      if (fs::is_directory(box.path(name))) {
        EXPECT_EQ(readFile(box.path(name) / "inside"), "kept\n");
      }
    }
    if (c.result == "<none>") {
      EXPECT_FALSE(fs::exists(box.path("result03.tmp")));
    } else if (c.result == "blocks") {
      EXPECT_EQ(box.read("result03.tmp").compare(0, 8, " 1 \n 4 \n"), 0);
    } else {
      EXPECT_EQ(box.read("result03.tmp"), c.result);
    }
    EXPECT_EQ(box.read("graph03.tmp"), "curves\n");
  }
}

// One syllable throughout: its codelength is log2(1 / 1) = 0, so the focus
// never fills, the input runs out in the first focus and no step runs.
TEST(HostileDegenerateCorpus, OneSyllableRepeated) {
  Sandbox box;
  box.write("param03.tmp", params("2"));
  box.write("corpus.tmp", repeat("ka/", 20000));
  const Outcome run = box.run();
  EXPECT_TRUE(endedCleanly(run));
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(box.read("result03.tmp"), " 1 \nka/\n 0 \n");
  EXPECT_EQ(box.read("graph03.tmp"), "curves\n");
}

// One syllable in 99: it takes almost all the total, so its codelength is
// tiny and the memory holds thousands of copies; the pair it forms with
// itself fails the gain's count check (three diagnostic lines each time),
// which is all the run may print besides the bar.
TEST(HostileDegenerateCorpus, OneSyllableDominating) {
  std::string corpus;
  for (int i = 0; i < 3000; ++i) corpus += i % 100 == 37 ? "mi/" : "ka/";
  Sandbox box;
  box.write("param03.tmp", params("2"));
  box.write("corpus.tmp", corpus);
  const Outcome run = box.run();
  EXPECT_TRUE(endedCleanly(run));
  const std::vector<std::string> lines = splitLines(withoutBar(run.out));
  ASSERT_EQ(lines.size() % 3, 0u);
  for (size_t i = 0; i < lines.size(); i += 3) {
    EXPECT_EQ(lines[i], "ERREUR : calcul du gain incorrect.");
    EXPECT_EQ(lines[i + 1].compare(0, 3, "(N="), 0) << lines[i + 1];
    EXPECT_EQ(lines[i + 2].compare(0, 4, "(P1="), 0) << lines[i + 2];
  }
  const Lexicon lexicon = parseLexicon(box.read("result03.tmp"));
  ASSERT_TRUE(lexicon.wellFormed);
  for (const char* syllable : {"ka/", "mi/"}) {
    EXPECT_EQ(std::count(lexicon.texts.begin(), lexicon.texts.end(), syllable), 1);
  }
  for (const std::string& text : lexicon.texts) EXPECT_TRUE(spelledBy(text, {"ka/", "mi/"}));
  EXPECT_EQ(box.read("graph03.tmp"), "curves\n");
}

}  // namespace
