// Reading the words of one vuex-pack command with getopt_long: options may
// stand before or after the files, "--" ends the options, "-" is a file
// (standard input), and a long option may be written --name=value or cut to
// any unique beginning.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vuex::pack {

struct OptionSpec {
  const char* name;      // the long name, without "--"
  char shortName;        // 0 when the option has no one-letter form
  bool takesValue;
};

struct ParsedOptions {
  std::map<std::string, std::string> values;  // options with a value, by long name
  std::set<std::string> flags;                // options without a value, by long name
  std::vector<std::string> files;             // everything else, in order
  bool help = false;                          // --help or -h

  std::optional<std::string> value(const std::string& name) const;
  bool flag(const std::string& name) const { return flags.count(name) != 0; }
};

// Reads words (those after the command's name) against the command's options;
// --help and -h are always known. Throws UsageError with one line naming the
// fault: an unknown or ambiguous option, a missing or unexpected value, an
// option given twice.
ParsedOptions parseOptions(const std::vector<std::string>& words, const std::vector<OptionSpec>& options);

}  // namespace vuex::pack
