#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "language/mo_file.hpp"
#include "support/temp_dir.hpp"

namespace corvantis::testing {
namespace {

using language::MoFile;

// A small catalog with each kind of entry: plain, with a context, counted,
// one left untranslated and one fuzzy (msgfmt leaves both out).
constexpr const char* kPo = R"po(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"

msgid "Total"
msgstr "Summe"

msgid "Page {n} of {total}"
msgstr "Seite {n} von {total}"

msgctxt "verb"
msgid "Order"
msgstr "Bestellen"

msgid "Order"
msgstr "Bestellung"

msgid "{n} item"
msgid_plural "{n} items"
msgstr[0] "{n} Artikel"
msgstr[1] "{n} Artikel (mehrere)"

msgid "Untranslated"
msgstr ""
#, fuzzy
msgid "Unsure"
msgstr "Unsicher"

msgid "Zürich"
msgstr "Zürich-Stadt"
)po";

// The fixture compiled by the real msgfmt, in the byte order asked for.
std::string compiled(const char* endianness = "little") {
  const TempDir dir;
  write_file(dir / "de.po", kPo);
  const std::string command = std::string("msgfmt --endianness=") + endianness + " -o '" +
                              (dir / "de.mo").string() + "' '" + (dir / "de.po").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return read_file(dir / "de.mo");
}

std::span<const std::byte> bytes_of(const std::string& data) {
  return std::as_bytes(std::span(data.data(), data.size()));
}

TEST(MoFile, FindsPlainContextAndCountedTextsInEitherByteOrder) {
  for (const char* order : {"little", "big"}) {
    SCOPED_TRACE(order);
    const std::string data = compiled(order);
    auto file = MoFile::open(bytes_of(data));
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->find("Total"), "Summe");
    EXPECT_EQ(file->find("Page {n} of {total}"), "Seite {n} von {total}");
    EXPECT_EQ(file->find("Order"), "Bestellung");
    EXPECT_EQ(file->find("verb", "Order"), "Bestellen");
    EXPECT_EQ(file->find("Zürich"), "Zürich-Stadt");
    EXPECT_EQ(file->plural("{n} item", 0), "{n} Artikel");
    EXPECT_EQ(file->plural("{n} item", 1), "{n} Artikel (mehrere)");
    EXPECT_EQ(file->plural("{n} item", 2), std::nullopt);
    EXPECT_EQ(file->header("Plural-Forms"), "nplurals=2; plural=(n != 1);");
    EXPECT_EQ(file->header("Plural"), "");
  }
}

TEST(MoFile, AnswersNothingForTextsItLacks) {
  const std::string data = compiled();
  auto file = MoFile::open(bytes_of(data));
  ASSERT_TRUE(file) << file.error();
  for (const char* missing :
       {"Untranslated", "Unsure", "", "Tota", "Totals", "{n} items", "verb", "zzz", "\x04Order"}) {
    EXPECT_EQ(file->find(missing), std::nullopt) << missing;
  }
  EXPECT_EQ(file->find("noun", "Order"), std::nullopt);
  EXPECT_EQ(file->plural("Untranslated", 0), std::nullopt);
}

TEST(MoFile, VisitsEveryEntryButTheHeader) {
  const std::string data = compiled();
  auto file = MoFile::open(bytes_of(data));
  ASSERT_TRUE(file) << file.error();
  using namespace std::string_literals;
  std::vector<std::string> seen;
  file->each([&](std::string_view original, std::string_view translation, bool counted) {
    seen.push_back(std::string(original) + "=" + std::string(translation) +
                   (counted ? " (counted)" : ""));
  });
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "Order=Bestellung",
                      "Page {n} of {total}=Seite {n} von {total}",
                      "Total=Summe",
                      "Zürich=Zürich-Stadt",
                      "verb\x04Order=Bestellen",
                      "{n} item={n} Artikel\0{n} Artikel (mehrere) (counted)"s,
                  }));
}

// Every shorter piece of a good file is refused: nothing is read past the
// end of what is there (the sanitizer build would catch a read).
TEST(MoFile, RefusesEveryTruncatedCopy) {
  const std::string data = compiled();
  for (std::size_t size = 0; size < data.size(); ++size) {
    const std::string piece = data.substr(0, size);
    EXPECT_FALSE(MoFile::open(bytes_of(piece))) << "cut to " << size << " of " << data.size();
  }
}

void put_word(std::string& data, std::size_t offset, std::uint32_t value) {
  std::memcpy(data.data() + offset, &value, sizeof value);
}
std::uint32_t word_at(const std::string& data, std::size_t offset) {
  std::uint32_t value = 0;
  std::memcpy(&value, data.data() + offset, sizeof value);
  return value;
}

TEST(MoFile, RefusesDamagedHeadersTablesAndOrder) {
  const std::string good = compiled();
  const std::uint32_t originals = word_at(good, 12);
  const std::uint32_t translations = word_at(good, 16);
  struct Damage {
    const char* what;
    void (*apply)(std::string&, std::uint32_t originals, std::uint32_t translations);
    const char* refusal;
  };
  const Damage damages[] = {
      {"magic", [](std::string& d, auto, auto) { d[0] = 'x'; }, "the catalog is no .mo file"},
      {"revision", [](std::string& d, auto, auto) { put_word(d, 4, 0x10000); },
       "the catalog's revision is unknown"},
      {"count past the end", [](std::string& d, auto, auto) { put_word(d, 8, 0x10000000); },
       "the catalog's tables lie outside it"},
      {"count wrapping round", [](std::string& d, auto, auto) { put_word(d, 8, 0xffffffff); },
       "the catalog's tables lie outside it"},
      {"table past the end", [](std::string& d, auto, auto) { put_word(d, 16, 0xfffffff0); },
       "the catalog's tables lie outside it"},
      {"table not aligned", [](std::string& d, auto o, auto) { put_word(d, 12, o + 1); },
       "the catalog's tables lie outside it"},
      {"original's offset past the end",
       [](std::string& d, auto o, auto) { put_word(d, o + 8 + 4, 0xffffff00); },
       "a text of the catalog lies outside it"},
      {"translation's length past the end",
       [](std::string& d, auto, auto t) { put_word(d, t + 8, 0xffffffff); },
       "a text of the catalog lies outside it"},
      {"originals out of order",
       [](std::string& d, auto o, auto) {
         // Swap the first two texts after the header.
         const std::uint64_t a = (std::uint64_t{word_at(d, o + 12)} << 32) | word_at(d, o + 8);
         const std::uint64_t b = (std::uint64_t{word_at(d, o + 20)} << 32) | word_at(d, o + 16);
         put_word(d, o + 8, static_cast<std::uint32_t>(b));
         put_word(d, o + 12, static_cast<std::uint32_t>(b >> 32));
         put_word(d, o + 16, static_cast<std::uint32_t>(a));
         put_word(d, o + 20, static_cast<std::uint32_t>(a >> 32));
       },
       "the catalog's texts are not in order"},
  };
  for (const Damage& damage : damages) {
    std::string data = good;
    damage.apply(data, originals, translations);
    auto file = MoFile::open(bytes_of(data));
    ASSERT_FALSE(file) << damage.what;
    EXPECT_EQ(file.error(), damage.refusal) << damage.what;
  }
}

}  // namespace
}  // namespace corvantis::testing
