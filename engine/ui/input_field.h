// A one-line text entry (the player's name, a level code).
//
// A click on the field focuses it. While focused, the keys pressed in a frame
// are typed into it (letters, digits, space; Shift for capitals; Backspace
// deletes), Return ends the edit, and so does a press anywhere else. Ending
// the edit runs onEndEdit; bindings without an argument of their own receive
// the text. The on-screen keyboard of phones will type through Type().
#pragma once

#include <string>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/ui/ui_event.h"

namespace engine {

class InputField : public Component {
 public:
  static constexpr const char* kTypeName = "InputField";
  static void Reflect(Reflector<InputField>& r);

  std::string placeholder;  // shown while the text is empty
  bool interactable = true;
  UiEvent onEndEdit;

  const std::string& text() const { return text_; }
  // Replaces the text (cut to the character limit); no event.
  void SetText(std::string_view s);
  // At most this many characters (UTF-8 code points); 0 for no limit.
  int characterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int limit);
  bool showsPlaceholder() const { return text_.empty(); }

  bool isFocused() const { return focused_; }
  bool IsInteractable() const;
  // Focuses the field (when interactable); the previously focused one loses focus.
  void Focus();
  // Types at the end of the text while focused, up to the limit.
  void Type(std::string_view chars);
  void Backspace();
  // Loses focus and runs onEndEdit with the text (nothing when not focused).
  void EndEdit();

  void OnDisable() override;

 private:
  std::string text_;
  int characterLimit_ = 0;
  bool focused_ = false;
};

// Cuts `s` to at most `limit` UTF-8 code points (no cut for limit <= 0).
void TruncateUtf8(std::string& s, int limit);

}  // namespace engine
