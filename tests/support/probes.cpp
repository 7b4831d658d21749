/*
 * Describes the probe's fields and actions to the engine's reflection, and keeps the call log and
 * the reactions its hooks feed. Hooks and actions go through Log, which appends the key and then
 * runs the reactions registered under it. Both stores are shared by the whole process, so
 * ProbeScope empties them at each end of its life.
 */
#include "tests/support/probes.h"

#include <map>

#include "engine/scene/reflection.h"
#include "engine/scene/reflector.h"

namespace knk_test {

void Span::Reflect(engine::Reflector<Span>& r) { r.Field("from", &Span::from).Field("to", &Span::to); }

void Probe::Reflect(engine::Reflector<Probe>& r) {
  r.Field("label", &Probe::label)
      .Field("number", &Probe::number)
      .Field("ratio", &Probe::ratio)
      .Field("flag", &Probe::flag)
      .Field("target", &Probe::target)
      .Field("peer", &Probe::peer)
      .Field("list", &Probe::list)
      .Field("span", &Probe::span)
      .Field("targets", &Probe::targets)
      .Action("Ping", &Probe::Ping)
      .Action("Pong", &Probe::Pong)
      .Action("SetNumber", &Probe::SetNumber)
      .Action("SetRatio", &Probe::SetRatio)
      .Action("SetFlag", &Probe::SetFlag)
      .Action("SetLabel", &Probe::SetLabel);
}

namespace {
std::map<std::string, std::vector<Reaction>>& Reactions() {
  static std::map<std::string, std::vector<Reaction>> reactions;
  return reactions;
}
}  // namespace

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

std::vector<std::string> TakeCalls() {
  std::vector<std::string> out;
  out.swap(Calls());
  return out;
}

void Note(std::string line) { Calls().push_back(std::move(line)); }

void When(std::string labelDotHook, Reaction fn) { Reactions()[std::move(labelDotHook)].push_back(std::move(fn)); }
void ClearReactions() { Reactions().clear(); }

void Probe::Log(std::string_view hook) {
  // The label is read at the time of the call, so SetLabel("b") is logged as "b.SetLabel", not
  // under the old label.
  std::string key = Label() + "." + std::string(hook);
  Calls().push_back(key);
  auto it = Reactions().find(key);
  if (it == Reactions().end()) return;
  std::vector<Reaction> fns = it->second;  // a reaction may add reactions
  for (auto& fn : fns) fn(*this);
}

ProbeScope::ProbeScope() {
  engine::Types().Register<Probe>();
  Calls().clear();
  Reactions().clear();
}

ProbeScope::~ProbeScope() {
  Calls().clear();
  // A reaction may hold references to the test's locals, so none may stay behind for a later test.
  Reactions().clear();
}

}  // namespace knk_test

KNK_REFLECTED(knk_test::Span)
KNK_REFLECTED(knk_test::Probe)
