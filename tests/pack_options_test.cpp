// The words of one vuex-pack command: options, values, files and usage errors.
#include "tools/pack_options.h"

#include <gtest/gtest.h>

#include "tools/pack.h"

namespace vuex::pack {
namespace {

const std::vector<OptionSpec> kOptions = {
    {"output", 'o', true}, {"title", 0, true}, {"tabs", 0, true}, {"crlf", 0, false}, {"binary", 0, false}};

TEST(PackOptions, WordsThatAreRead) {
  struct Case {
    const char* what;
    std::vector<std::string> words;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::vector<std::string> files;
    bool help;
  } cases[] = {
      {"options after the file", {"a.txt", "-o", "out", "--crlf"}, {{"output", "out"}}, {"crlf"}, {"a.txt"}, false},
      {"options before the file", {"--title", "T", "a.txt"}, {{"title", "T"}}, {}, {"a.txt"}, false},
      {"--name=value", {"--title=A = B", "a"}, {{"title", "A = B"}}, {}, {"a"}, false},
      {"short option joined to its value", {"-oout", "a"}, {{"output", "out"}}, {}, {"a"}, false},
      {"an empty value", {"--title", "", "a"}, {{"title", ""}}, {}, {"a"}, false},
      {"a value that starts with a dash", {"--title", "-x-", "a"}, {{"title", "-x-"}}, {}, {"a"}, false},
      {"unique abbreviation", {"--ti", "T", "--cr", "a"}, {{"title", "T"}}, {"crlf"}, {"a"}, false},
      {"- is a file", {"-", "-o", "x"}, {{"output", "x"}}, {}, {"-"}, false},
      {"-- ends the options", {"--", "-o", "--crlf"}, {}, {}, {"-o", "--crlf"}, false},
      {"files keep their order", {"b", "--crlf", "a", "c"}, {}, {"crlf"}, {"b", "a", "c"}, false},
      {"--help", {"a", "--help"}, {}, {}, {"a"}, true},
      {"-h", {"-h"}, {}, {}, {}, true},
      {"nothing", {}, {}, {}, {}, false},
  };
  for (const Case& c : cases) {
    ParsedOptions parsed = parseOptions(c.words, kOptions);
    EXPECT_EQ(parsed.values, c.values) << c.what;
    EXPECT_EQ(parsed.flags, c.flags) << c.what;
    EXPECT_EQ(parsed.files, c.files) << c.what;
    EXPECT_EQ(parsed.help, c.help) << c.what;
  }
}

TEST(PackOptions, UsageErrors) {
  struct Case {
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--frob=1"}, "unknown option '--frob'"},
      {{"-x"}, "unknown option '-x'"},
      {{"a", "-o"}, "option '--output' needs a value"},
      {{"--title"}, "option '--title' needs a value"},
      {{"--crlf=yes"}, "option '--crlf' takes no value"},
      {{"--t", "x"}, "option '--t' is ambiguous: --title, --tabs"},
      {{"--title", "a", "--title", "b"}, "option '--title' is given twice"},
      {{"-o", "a", "--output=b"}, "option '--output' is given twice"},
      {{"--crlf", "--crlf"}, "option '--crlf' is given twice"},
  };
  for (const Case& c : cases) {
    try {
      parseOptions(c.words, kOptions);
      ADD_FAILURE() << c.message << ": no error";
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace vuex::pack
