#pragma once

#include <string>
#include <string_view>

namespace corvantis {

// The words we set in the toolkit's file dialogs, in the interface language
// (the rest of those dialogs is the toolkit's own). Buttons carry GTK's
// mnemonic mark ("_Save").

// A file chooser for one file type: the filter's name (file_type is the
// English name marked with tr_noop) and its buttons.
struct FileChooserTexts {
  std::string filter;
  std::string accept;
  std::string cancel;
};
FileChooserTexts file_chooser_texts(std::string_view language, std::string_view file_type,
                                    bool saving);

// The question before a file is replaced: the file's name and its folder's
// name go into it.
struct ReplaceQuestionTexts {
  std::string question;
  std::string detail;
  std::string cancel;
  std::string replace;
};
ReplaceQuestionTexts replace_question_texts(std::string_view language, std::string_view name,
                                            std::string_view folder);

}  // namespace corvantis
