/*
 * Cuts a list of credit lines into pages and writes one page at a time into the panel's texts.
 * Awake fills the list; Open and the page buttons set the page index and then call Show, which
 * rebuilds both texts from it.
 */
#include "game/shell/credits_panel.h"

#include <algorithm>

#include "engine/runtime/facades.h"
#include "engine/scene/reflector.h"

namespace game {

void CreditsList::Reflect(engine::Reflector<CreditsList>& r) { r.Field("lines", &CreditsList::lines); }

void CreditsPanel::Reflect(engine::Reflector<CreditsPanel>& r) {
  r.Field("panel", &CreditsPanel::panel)
      .Field("body", &CreditsPanel::body)
      .Field("pageLabel", &CreditsPanel::pageLabel)
      .Field("linesPerPage", &CreditsPanel::linesPerPage)
      .Action("Open", &CreditsPanel::Open)
      .Action("Close", &CreditsPanel::Close)
      .Action("NextPage", &CreditsPanel::NextPage)
      .Action("PreviousPage", &CreditsPanel::PreviousPage);
}

namespace {
constexpr const char* kHeading = "3D models: Sweet Home 3D furniture libraries, CC BY 3.0";
}

void CreditsPanel::Awake() {
  const CreditsList* list = engine::CurrentEngine().resources().LoadAsset<CreditsList>("Credits");
  if (list && !list->lines.empty()) lines_ = list->lines;
  else lines_ = {"The credits are missing from this build: see the CREDITS file."};
}

int CreditsPanel::pageCount() const {
  const int per = std::max(1, linesPerPage);
  // Rounds up: 13 lines at 6 a page give (13 + 5) / 6 = 3 pages. An empty list still counts as 1
  // page, so the page turns never divide by zero.
  return std::max(1, (static_cast<int>(lines_.size()) + per - 1) / per);
}

void CreditsPanel::Open() {
  page_ = 0;
  if (engine::GameObject* p = panel.get()) p->SetActive(true);
  Show();
}

void CreditsPanel::Close() {
  if (engine::GameObject* p = panel.get()) p->SetActive(false);
}

void CreditsPanel::NextPage() {
  page_ = (page_ + 1) % pageCount();
  Show();
}

void CreditsPanel::PreviousPage() {
  // Adding pageCount() first keeps the remainder from going negative: from page 0 of 3, (0 + 3 -
  // 1) % 3 = 2, the last page.
  page_ = (page_ + pageCount() - 1) % pageCount();
  Show();
}

void CreditsPanel::Show() {
  const int per = std::max(1, linesPerPage);
  std::string text = std::string(kHeading) + "\n";
  // The last page may be short: with 13 lines at 6 a page, page 2 runs from 12 up to min(18, 13),
  // one line.
  for (int i = page_ * per; i < std::min<int>((page_ + 1) * per, static_cast<int>(lines_.size())); ++i)
    text += "\n" + lines_[static_cast<size_t>(i)];
  if (engine::Text* t = body.get()) t->text = text;
  if (engine::Text* t = pageLabel.get()) t->text = std::to_string(page_ + 1) + " / " + std::to_string(pageCount());
}

}  // namespace game

KNK_REFLECTED(game::CreditsList)
KNK_REFLECTED(game::CreditsPanel)
