/*
 * Edits a UTF-8 string while focused, cutting it by code points rather than bytes. Focus is held
 * twice, in focused_ and in the UI system's focused field, and Focus, EndEdit and OnDisable update
 * both. Without a UI system the flag alone serves.
 */
#include "engine/ui/input_field.h"

#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_event_codec.h"
#include "engine/ui/ui_system.h"

namespace engine {

void InputField::Reflect(Reflector<InputField>& r) {
  r.Field("text", &InputField::text_)
      .Field("placeholder", &InputField::placeholder)
      .Field("characterLimit", &InputField::characterLimit_)
      .Field("interactable", &InputField::interactable)
      .Field("onEndEdit", &InputField::onEndEdit)
      .Action("SetText", &InputField::SetText)
      .Action("Focus", &InputField::Focus)
      .Action("EndEdit", &InputField::EndEdit);
}

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

UiSystem* Ui(const Component& c) { return c.gameObject().world().system<UiSystem>(); }

}  // namespace

void TruncateUtf8(std::string& s, int limit) {
  if (limit <= 0) return;
  int count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsContinuation(s[i])) continue;
    // Cuts at the first byte of the character past the limit, so none is split: "aéb" with limit 2
    // stops at the b, byte 3, and keeps "aé".
    if (count == limit) {
      s.resize(i);
      return;
    }
    ++count;
  }
}

void InputField::SetText(std::string_view s) {
  text_.assign(s);
  TruncateUtf8(text_, characterLimit_);
}

void InputField::SetCharacterLimit(int limit) {
  characterLimit_ = limit < 0 ? 0 : limit;
  TruncateUtf8(text_, characterLimit_);
}

bool InputField::IsInteractable() const {
  return interactable && isActiveAndEnabled() && GroupStateOf(gameObject()).interactable;
}

void InputField::Focus() {
  if (focused_ || !IsInteractable()) return;
  UiSystem* ui = Ui(*this);
  // The previous field ends its edit, running its onEndEdit, before this one takes the focus.
  if (ui)
    if (InputField* previous = ui->focusedField(); previous && previous != this) previous->EndEdit();
  focused_ = true;
  if (ui) ui->SetFocusedField(this);
}

void InputField::Type(std::string_view chars) {
  if (!focused_) return;
  text_.append(chars);
  TruncateUtf8(text_, characterLimit_);
}

void InputField::Backspace() {
  if (!focused_ || text_.empty()) return;
  // Steps back over continuation bytes to the character's first byte: for "aé", from 2 to 1. The
  // empty check above keeps size() - 1 from wrapping.
  size_t end = text_.size() - 1;
  while (end > 0 && IsContinuation(text_[end])) --end;
  text_.resize(end);
}

void InputField::EndEdit() {
  if (!focused_) return;
  // Cleared before onEndEdit runs, so a binding that calls EndEdit again returns at once.
  focused_ = false;
  if (UiSystem* ui = Ui(*this); ui && ui->focusedField() == this) ui->SetFocusedField(nullptr);
  TruncateUtf8(text_, characterLimit_);  // a limit lowered by a designer field
  onEndEdit.Invoke(world(), text_);
}

void InputField::OnDisable() {
  // Leaving the screen drops the focus without ending an edit.
  if (!focused_) return;
  focused_ = false;
  if (UiSystem* ui = Ui(*this); ui && ui->focusedField() == this) ui->SetFocusedField(nullptr);
}

}  // namespace engine

KNK_REFLECTED(engine::InputField)
