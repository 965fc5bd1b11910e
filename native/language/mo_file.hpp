#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "base/result.hpp"

namespace corvantis::language {

// A compiled gettext catalog (a .mo file as msgfmt writes it), read in
// place: the bytes must outlive it. Every offset and length is checked
// against the file's size when it is opened, so a damaged file is refused
// then and nothing is ever read past its end afterwards.
class MoFile {
 public:
  // The catalog in bytes, or why it is refused.
  static Result<MoFile> open(std::span<const std::byte> bytes);

  // The translation of an English text, or nothing when the catalog has
  // none. A text with a context is looked up as context + '\4' + text.
  std::optional<std::string_view> find(std::string_view key) const;
  std::optional<std::string_view> find(std::string_view context, std::string_view text) const;

  // A counted text's plural forms, looked up by its singular: form is the
  // index the language's rule gives; nothing when the catalog lacks it.
  std::optional<std::string_view> plural(std::string_view singular, std::size_t form) const;

  // Every entry but the header, in the catalog's order: the original
  // (its singular when it is counted, with its context as find() takes it),
  // and its translation (its plural forms separated by '\0').
  void each(const std::function<void(std::string_view original, std::string_view translation,
                                     bool counted)>& visit) const;

  // The header's value of a field ("Plural-Forms"), or empty.
  std::string_view header(std::string_view field) const;

  std::size_t size() const { return m_count; }

 private:
  MoFile(std::span<const std::byte> bytes, bool swapped, std::uint32_t count,
         std::uint32_t originals, std::uint32_t translations)
      : m_bytes(bytes),
        m_swapped(swapped),
        m_count(count),
        m_originals(originals),
        m_translations(translations) {}

  std::uint32_t word(std::size_t offset) const;
  std::string_view string_at(std::uint32_t table, std::uint32_t index) const;
  std::optional<std::uint32_t> index_of(std::string_view key) const;

  std::span<const std::byte> m_bytes;
  bool m_swapped;
  std::uint32_t m_count;
  std::uint32_t m_originals;
  std::uint32_t m_translations;
};

}  // namespace corvantis::language
