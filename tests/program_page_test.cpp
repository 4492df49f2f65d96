// The web page's payload: base64 and gzip each way, the payload found in a
// page and replaced, and every kind of damage told apart.
#include "document/program_page.h"

#include <gtest/gtest.h>

#include <random>

#include "document/fatal_error.h"
#include "tests/fixtures/program_pages.h"

namespace vuex {
namespace {

using testing::pageAround;
using testing::pageCarrying;

std::string errorOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const FatalError& error) {
    return error.what();
  }
  return "no error";
}

std::string randomBytes(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// RFC 4648's examples, and every byte value.
TEST(PageBase64, EncodesAndDecodes) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF\xBF", "+/+/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base64Encoded(c.bytes), c.text);
    EXPECT_EQ(base64Decoded(c.text), c.bytes) << c.text;
  }
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(base64Decoded(base64Encoded(all)), all);
}

// As a browser reads it: whitespace anywhere, the padding left out.
TEST(PageBase64, ReadsWhitespaceAndMissingPadding) {
  struct Case {
    std::string text, bytes;
  } cases[] = {
      {" Zm9v\r\nYmFy\n", "foobar"}, {"Zm9vYg", "foob"}, {"Zm9vYmE", "fooba"},
      {"Zm\t9v\fYg =\n=", "foob"},   {"\n\n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(base64Decoded(c.text), c.bytes) << c.text;
}

TEST(PageBase64, DamageIsNamedWithItsPlace) {
  struct Case {
    std::string text, message;
  } cases[] = {
      {"Zm9v!mFy", "character 5, \"!\", is not base64"},
      {"Zm9v\n\x01mFy", "character 6, byte 0x01, is not base64"},
      {"Zm=vYmFy", "character 3, \"=\", is not base64"},  // padding inside
      {"Zm9vY===", "character 6, \"=\", is not base64"},
      {"Zm9vY", "its base64 ends in a lone character (5 characters, one more than whole bytes take)"},
      {"Zm9v-_", "character 5, \"-\", is not base64"},  // the URL alphabet is not the page's
  };
  for (const Case& c : cases)
    EXPECT_EQ(errorOf([&] { base64Decoded(c.text); }), "the page's program payload is damaged: " + c.message) << c.text;
}

TEST(PageGzip, RoundTripsAndIsTheSameEveryTime) {
  std::string repeated;
  for (int i = 0; i < 20000; ++i) repeated += "line " + std::to_string(i % 37) + "\r\n";
  for (const std::string& bytes : {std::string(), std::string("x"), randomBytes(300000, 1), repeated}) {
    std::string packed = gzipped(bytes);
    EXPECT_EQ(gunzipped(packed), bytes);
    EXPECT_EQ(gzipped(bytes), packed);
  }
  EXPECT_LT(gzipped(repeated).size(), repeated.size() / 10);
}

// The header that makes a page's bytes the same on any day and machine.
TEST(PageGzip, HeaderHasNoNameNoTimeAndUnknownSystem) {
  std::string packed = gzipped("some program bytes");
  ASSERT_GE(packed.size(), 18u);
  EXPECT_EQ(packed.substr(0, 3), "\x1F\x8B\x08");
  EXPECT_EQ(packed[3], '\0') << "flags: no name, comment, extra field or header checksum";
  EXPECT_EQ(packed.substr(4, 4), std::string(4, '\0')) << "modification time";
  EXPECT_EQ(static_cast<unsigned char>(packed[9]), 255) << "operating system";
}

TEST(PageGzip, DamageIsToldApart) {
  std::string program = randomBytes(5000, 2) + std::string(5000, 'a');
  std::string packed = gzipped(program);
  std::string badCheck = packed;
  badCheck[badCheck.size() - 6] ^= 0x55;  // inside the CRC-32 of the trailer
  std::string badLength = packed;
  badLength[badLength.size() - 2] ^= 0x01;
  std::string badMethod = packed;
  badMethod[2] = 7;
  std::string badBlock = packed;
  badBlock[10] = static_cast<char>(0xFF);  // a block of the reserved type 3
  const std::string damaged = "the page's program payload is damaged: ";
  const std::string cut = "the page's program payload is cut short: its gzip data ends early";
  struct Case {
    const char* what;
    std::string bytes, message;
  } cases[] = {
      {"no gzip signature", "PK\x03\x04" + packed.substr(4), damaged + "it is not gzip data"},
      {"empty", "", damaged + "it is not gzip data"},
      {"the header only", packed.substr(0, 10), cut},
      {"cut in the middle", packed.substr(0, packed.size() / 2), cut},
      {"the trailer cut", packed.substr(0, packed.size() - 1), cut},
      {"a wrong check", badCheck, damaged + "its gzip data is damaged (incorrect data check)"},
      {"a wrong length", badLength, damaged + "its gzip data is damaged (incorrect length check)"},
      {"another method", badMethod, damaged + "its gzip data is damaged (unknown compression method)"},
      {"a damaged block", badBlock, damaged + "its gzip data is damaged (invalid block type)"},
      {"bytes behind it", packed + "abc", damaged + "3 bytes follow its gzip data"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf([&] { gunzipped(c.bytes); }), c.message) << c.what;
}

// A gzip member that another tool wrote, with a name, a comment, an extra
// field and a header checksum, reads the same; damage in those fields is named.
TEST(PageGzip, ReadsTheOptionalHeaderFields) {
  std::string program = randomBytes(3000, 6);
  std::string packed = gzipped(program);
  std::string body = packed.substr(10);
  auto member = [&](uint8_t flags, const std::string& fields) {
    return std::string("\x1F\x8B\x08", 3) + static_cast<char>(flags) + std::string("\x01\x02\x03\x04\x00\x03", 6) +
           fields + body;
  };
  std::string named = member(0x08, std::string("notes.html\0", 11));
  std::string everything = member(0x1C, std::string("\x03\x00xyz", 5) + std::string("notes\0a comment\0", 16));
  std::string checked = std::string("\x1F\x8B\x08\x02\x00\x00\x00\x00\x00\x03", 10);
  uint32_t crc = 0xFFFFFFFFu;  // the CRC-32 of those 10 bytes, worked out bit by bit
  for (char c : checked) {
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  crc ^= 0xFFFFFFFFu;
  std::string withCheck = checked + static_cast<char>(crc & 0xFF) + static_cast<char>((crc >> 8) & 0xFF) + body;
  std::string badCheck = withCheck;
  badCheck[10] ^= 1;
  for (const std::string& bytes : {named, everything, withCheck}) EXPECT_EQ(gunzipped(bytes), program);
  const std::string damaged = "the page's program payload is damaged: its gzip data is damaged ";
  const std::string cut = "the page's program payload is cut short: its gzip data ends early";
  struct Case {
    const char* what;
    std::string bytes, message;
  } cases[] = {
      {"a wrong header checksum", badCheck, damaged + "(header crc mismatch)"},
      {"a name without its end", named.substr(0, 16), cut},
      {"an extra field longer than the member", member(0x04, "\xFF\xFF"), cut},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf([&] { gunzipped(c.bytes); }), c.message) << c.what;
}

TEST(ProgramPage, ToldFromProgramFiles) {
  struct Case {
    std::string start;
    bool page;
  } cases[] = {
      {"<!DOCTYPE html>\n<html>", true},
      {"\xEF\xBB\xBF\r\n  <html>", true},
      {"\n\t<!-- made by the web build -->", true},
      {"\x7f"
       "ELF\x02\x01\x01",
       false},
      {"MZ\x90\x00", false},
      {std::string("\0asm\1\0\0\0", 8), false},
      {"", false},
      {" \n ", false},
      {"notes <b>", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isProgramPage(c.start), c.page) << c.start;
}

// The page's bytes outside the payload stay as they were; the payload is one
// line; the element is found between the page's other scripts.
TEST(ProgramPage, WrittenAndReadBack) {
  std::string program = testing::wasmViewer() + randomBytes(3000, 3);
  std::string page = pageCarrying(program);
  EXPECT_EQ(programFromPage(page), program);
  PagePayload payload = findPagePayload(page);
  std::string empty = pageAround("");
  size_t before = empty.find(kPayloadOpening) + kPayloadOpening.size();
  EXPECT_EQ(payload.begin, before);
  EXPECT_EQ(page.substr(0, payload.begin), empty.substr(0, before));
  EXPECT_EQ(page.substr(payload.end), empty.substr(before));
  std::string text = page.substr(payload.begin, payload.end - payload.begin);
  EXPECT_EQ(text.find_first_of("\r\n \t"), std::string::npos) << "one line";
  EXPECT_EQ(text, base64Encoded(gzipped(program)));

  std::string other = randomBytes(100, 4);
  std::string rewritten = pageWithProgram(page, other);
  EXPECT_EQ(programFromPage(rewritten), other);
  EXPECT_EQ(rewritten, pageCarrying(other)) << "a rewritten page is the page written afresh";
}

// A payload wrapped into lines, as another tool may write it, reads the same.
TEST(ProgramPage, ReadsAWrappedPayload) {
  std::string program = randomBytes(2000, 5);
  std::string text = base64Encoded(gzipped(program));
  std::string wrapped = "\n";
  for (size_t at = 0; at < text.size(); at += 76) wrapped += "  " + text.substr(at, 76) + "\r\n";
  EXPECT_EQ(programFromPage(pageAround(wrapped)), program);
}

TEST(ProgramPage, DamagedPagesNameTheirDamage) {
  std::string program = testing::wasmViewer();
  std::string text = base64Encoded(gzipped(program));
  std::string page = pageAround(text);
  std::string noClosing = page.substr(0, page.find(kPayloadClosing, page.find(kPayloadOpening)));
  std::string noElement = pageAround(text);
  noElement.replace(noElement.find("vuex-program\">"), 12, "vuex-progran");
  const std::string damaged = "the page's program payload is damaged: ";
  struct Case {
    const char* what;
    std::string page, message;
  } cases[] = {
      {"no payload element", noElement,
       "the page carries no program: it holds no <script type=\"application/octet-stream\" id=\"vuex-program\"> "
       "element"},
      {"a page of no element at all", "<html></html>",
       "the page carries no program: it holds no <script type=\"application/octet-stream\" id=\"vuex-program\"> "
       "element"},
      {"the page cut inside the payload", noClosing.substr(0, noClosing.size() - 100),
       "the page's program payload is cut short: no </script> closes it"},
      {"an empty payload", pageAround(" \n"), damaged + "it is empty"},
      {"bad base64", pageAround(text.substr(0, 40) + "*" + text.substr(41)),
       damaged + "character 41, \"*\", is not base64"},
      {"not gzip", pageAround(base64Encoded(program)), damaged + "it is not gzip data"},
      {"the payload cut short", pageAround(text.substr(0, text.size() / 2 / 4 * 4)),
       "the page's program payload is cut short: its gzip data ends early"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorOf([&] { programFromPage(c.page); }), c.message) << c.what;
  EXPECT_EQ(errorOf([&] { pageWithProgram(noElement, program); }), cases[0].message);
}

}  // namespace
}  // namespace vuex
