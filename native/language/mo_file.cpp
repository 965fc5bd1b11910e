#include "language/mo_file.hpp"

#include <cstring>

namespace corvantis::language {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kSwappedMagic = 0xde120495;
// Magic, revision, count, two table offsets, hash size and offset.
constexpr std::size_t kHeaderSize = 7 * 4;

std::uint32_t read_word(std::span<const std::byte> bytes, std::size_t offset, bool swapped) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return swapped ? __builtin_bswap32(value) : value;
}

// The part of an original before its plural's '\0': the text it is sorted
// and looked up by.
std::string_view singular_of(std::string_view original) {
  return original.substr(0, original.find('\0'));
}

}  // namespace

Result<MoFile> MoFile::open(std::span<const std::byte> bytes) {
  if (bytes.size() < kHeaderSize) return fail("the catalog is shorter than its header");
  const std::uint32_t magic = read_word(bytes, 0, false);
  if (magic != kMagic && magic != kSwappedMagic) return fail("the catalog is no .mo file");
  const bool swapped = magic == kSwappedMagic;
  // Revision 0 is the only one msgfmt writes for plain catalogs; 1 adds
  // system-dependent strings, which none of ours has.
  if (read_word(bytes, 4, swapped) >> 16 != 0) return fail("the catalog's revision is unknown");
  const std::uint32_t count = read_word(bytes, 8, swapped);
  const std::uint32_t originals = read_word(bytes, 12, swapped);
  const std::uint32_t translations = read_word(bytes, 16, swapped);
  const std::uint64_t table_bytes = std::uint64_t{count} * 8;
  for (std::uint32_t table : {originals, translations}) {
    if (table % 4 != 0 || table + table_bytes > bytes.size()) {
      return fail("the catalog's tables lie outside it");
    }
  }
  const MoFile file(bytes, swapped, count, originals, translations);
  for (std::uint32_t table : {originals, translations}) {
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint64_t length = file.word(table + std::size_t{i} * 8);
      const std::uint64_t offset = file.word(table + std::size_t{i} * 8 + 4);
      if (offset + length >= bytes.size()) return fail("a text of the catalog lies outside it");
    }
  }
  // Lookups halve the sorted originals; a file not in order would lose texts.
  for (std::uint32_t i = 1; i < count; ++i) {
    if (singular_of(file.string_at(originals, i - 1)) >=
        singular_of(file.string_at(originals, i))) {
      return fail("the catalog's texts are not in order");
    }
  }
  return file;
}

std::uint32_t MoFile::word(std::size_t offset) const {
  return read_word(m_bytes, offset, m_swapped);
}

std::string_view MoFile::string_at(std::uint32_t table, std::uint32_t index) const {
  const std::size_t entry = table + std::size_t{index} * 8;
  const std::uint32_t length = word(entry);
  const std::uint32_t offset = word(entry + 4);
  return {reinterpret_cast<const char*>(m_bytes.data()) + offset, length};
}

std::optional<std::uint32_t> MoFile::index_of(std::string_view key) const {
  std::uint32_t low = 0;
  std::uint32_t high = m_count;
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    const std::string_view here = singular_of(string_at(m_originals, middle));
    if (here == key) return middle;
    if (here < key) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return std::nullopt;
}

std::optional<std::string_view> MoFile::find(std::string_view key) const {
  // The header is the empty text's translation, never a translation of "".
  if (key.empty()) return std::nullopt;
  const auto index = index_of(key);
  if (!index) return std::nullopt;
  return singular_of(string_at(m_translations, *index));
}

std::optional<std::string_view> MoFile::find(std::string_view context,
                                             std::string_view text) const {
  std::string key;
  key.reserve(context.size() + 1 + text.size());
  key.append(context).append(1, '\4').append(text);
  return find(std::string_view(key));
}

std::optional<std::string_view> MoFile::plural(std::string_view singular, std::size_t form) const {
  if (singular.empty()) return std::nullopt;
  const auto index = index_of(singular);
  if (!index) return std::nullopt;
  std::string_view forms = string_at(m_translations, *index);
  for (std::size_t i = 0; i < form; ++i) {
    const auto end = forms.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    forms.remove_prefix(end + 1);
  }
  return singular_of(forms);
}

void MoFile::each(
    const std::function<void(std::string_view, std::string_view, bool)>& visit) const {
  for (std::uint32_t i = 0; i < m_count; ++i) {
    const std::string_view original = string_at(m_originals, i);
    if (original.empty()) continue;
    const std::string_view singular = singular_of(original);
    visit(singular, string_at(m_translations, i), singular.size() != original.size());
  }
}

std::string_view MoFile::header(std::string_view field) const {
  const auto index = index_of("");
  if (!index) return {};
  std::string_view rest = string_at(m_translations, *index);
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    if (line.size() > field.size() && line.starts_with(field) && line[field.size()] == ':') {
      std::string_view value = line.substr(field.size() + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      return value;
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return {};
}

}  // namespace corvantis::language
