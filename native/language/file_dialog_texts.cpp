#include "language/file_dialog_texts.hpp"

#include "language/translate.hpp"

namespace corvantis {

FileChooserTexts file_chooser_texts(std::string_view language, std::string_view file_type,
                                    bool saving) {
  FileChooserTexts texts;
  texts.filter = tr(language, file_type);
  // TRANSLATORS: a file dialog's button; the underscore marks the letter Alt goes with
  texts.accept = saving ? tr(language, "_Save") : tr(language, "_Open");
  // TRANSLATORS: a dialog's button; the underscore marks the letter Alt goes with
  texts.cancel = tr(language, "_Cancel");
  return texts;
}

ReplaceQuestionTexts replace_question_texts(std::string_view language, std::string_view name,
                                            std::string_view folder) {
  ReplaceQuestionTexts texts;
  // TRANSLATORS: asked before a file is saved over another; {name} is the file's name
  const std::string question =
      tr(language, "A file named “{name}” already exists. Do you want to replace it?");
  texts.question = fill(question, "name", name);
  // TRANSLATORS: {folder} is the name of the folder the file is in
  const std::string detail = tr(
      language, "The file already exists in “{folder}”. Replacing it will overwrite its contents.");
  texts.detail = fill(detail, "folder", folder);
  texts.cancel = tr(language, "_Cancel");
  // TRANSLATORS: the button that replaces the file; the underscore marks the letter Alt goes with
  texts.replace = tr(language, "_Replace");
  return texts;
}

}  // namespace corvantis
