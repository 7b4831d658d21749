// The credits screen of the main menu: the creators of the game's 3D models
// whose licence asks for credit, a page at a time. The lines come from the
// "Credits" asset, which the prop importer writes from the prop catalogue
// (docs/props.md); the same lines make the CREDITS file.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/refs.h"
#include "engine/ui/graphic.h"

namespace game {

// resources/Credits.json: {"type": "CreditsList", "fields": {"lines": [...]}}.
struct CreditsList {
  static constexpr const char* kTypeName = "CreditsList";
  static void Reflect(engine::Reflector<CreditsList>& r);
  std::vector<std::string> lines;
};

class CreditsPanel : public engine::Component {
 public:
  static constexpr const char* kTypeName = "CreditsPanel";
  static void Reflect(engine::Reflector<CreditsPanel>& r);

  void Awake() override;

  // Shows the panel at its first page.
  void Open();
  void Close();
  // Turn the page; past the last page comes the first again, and back.
  void NextPage();
  void PreviousPage();

  int page() const { return page_; }
  int pageCount() const;

  engine::ObjectRef panel;           // shown while the credits are open
  engine::Ref<engine::Text> body;    // the page's lines
  engine::Ref<engine::Text> pageLabel;  // "2 / 5"
  int linesPerPage = 6;

 private:
  void Show();

  std::vector<std::string> lines_;
  int page_ = 0;
};

}  // namespace game
