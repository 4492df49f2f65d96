// getopt_long behind the commands of vuex-pack, with its messages replaced by
// one-line usage errors of our own.
#include "tools/pack_options.h"

#include <getopt.h>

#include "tools/pack_error.h"

namespace vuex::pack {
namespace {

constexpr int kHelpCode = 1000;
constexpr int kFirstLongCode = 1001;

// The long options whose names begin with the given word (an abbreviation).
std::vector<std::string> namesBeginningWith(const std::string& word, const std::vector<OptionSpec>& options) {
  std::vector<std::string> names;
  for (const OptionSpec& option : options)
    if (std::string(option.name).starts_with(word)) names.push_back(std::string("--") + option.name);
  if (std::string("help").starts_with(word)) names.push_back("--help");
  return names;
}

// The message for a word that getopt_long did not take.
std::string unknownOption(const std::string& word, int shortCode, const std::vector<OptionSpec>& options) {
  if (!word.starts_with("--")) return "unknown option '-" + std::string(1, static_cast<char>(shortCode)) + "'";
  std::string name = word.substr(2, word.find('=') == std::string::npos ? std::string::npos : word.find('=') - 2);
  std::vector<std::string> candidates = namesBeginningWith(name, options);
  if (candidates.size() > 1) {
    std::string list;
    for (const std::string& candidate : candidates) list += (list.empty() ? "" : ", ") + candidate;
    return "option '--" + name + "' is ambiguous: " + list;
  }
  if (candidates.size() == 1) return "option '" + candidates[0] + "' takes no value";
  return "unknown option '--" + name + "'";
}

}  // namespace

std::optional<std::string> ParsedOptions::value(const std::string& name) const {
  auto found = values.find(name);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

ParsedOptions parseOptions(const std::vector<std::string>& words, const std::vector<OptionSpec>& options) {
  std::vector<std::string> storage;
  storage.reserve(words.size() + 1);
  storage.push_back("vuex-pack");
  storage.insert(storage.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& word : storage) argv.push_back(word.data());
  argv.push_back(nullptr);

  std::string shortOptions = ":h";  // ':' first: a missing value is told apart
  std::vector<option> longOptions;
  for (size_t i = 0; i < options.size(); ++i) {
    const OptionSpec& spec = options[i];
    int code = spec.shortName != 0 ? spec.shortName : kFirstLongCode + static_cast<int>(i);
    longOptions.push_back({spec.name, spec.takesValue ? required_argument : no_argument, nullptr, code});
    if (spec.shortName != 0) shortOptions += std::string(1, spec.shortName) + (spec.takesValue ? ":" : "");
  }
  longOptions.push_back({"help", no_argument, nullptr, kHelpCode});
  longOptions.push_back({nullptr, 0, nullptr, 0});

  auto specOf = [&](int code) -> const OptionSpec* {
    for (size_t i = 0; i < options.size(); ++i)
      if (code == (options[i].shortName != 0 ? options[i].shortName : kFirstLongCode + static_cast<int>(i)))
        return &options[i];
    return nullptr;
  };

  ParsedOptions parsed;
  int argc = static_cast<int>(argv.size()) - 1;
  optind = 0;  // glibc: start afresh, also after an earlier command in this process
  opterr = 0;
  for (;;) {
    int code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (code == -1) break;
    std::string word = argv[optind - 1] != nullptr ? argv[optind - 1] : "";
    // A value given to an option that takes none ("--crlf=yes"): some C
    // libraries (MinGW's) report it as a missing value.
    bool valueGiven = word.starts_with("--") && word.find('=') != std::string::npos;
    if (code == '?' || (code == ':' && valueGiven)) throw UsageError(unknownOption(word, optopt, options));
    if (code == ':') {
      const OptionSpec* spec = specOf(optopt);
      std::string name = spec ? std::string("--") + spec->name : word;
      throw UsageError("option '" + name + "' needs a value");
    }
    if (code == 'h' || code == kHelpCode) {
      parsed.help = true;
      continue;
    }
    const OptionSpec* spec = specOf(code);
    if (spec == nullptr) throw UsageError("unknown option '" + word + "'");
    std::string name = spec->name;
    if (parsed.values.count(name) || parsed.flags.count(name))
      throw UsageError("option '--" + name + "' is given twice");
    if (spec->takesValue) parsed.values[name] = optarg;
    else parsed.flags.insert(name);
  }
  for (int i = optind; i < argc; ++i) parsed.files.push_back(argv[i]);
  return parsed;
}

}  // namespace vuex::pack
