/*
 * Reads a data file whole into memory, parses it as a scene document and hands the root to the
 * caller's reader. Parser errors are returned as they come, while a reader's reason gets the file
 * name put in front.
 */
#include "engine/scene/record_file.h"

#include <fstream>
#include <iterator>

#include "engine/scene/scene_loader.h"

namespace engine {

bool ReadDataText(std::string_view text, const std::string& name, const DataRootReader& read, std::string& error) {
  SceneDocument doc;  // parsed as scenes are, and refused with the line and column
  if (!doc.ParseText(text, name, error)) return false;
  LoadContext ctx;
  ctx.file = name;
  // Switches ReadRecord to its strict path, with limits, duplicates and required fields checked.
  ctx.dataFile = true;
  std::string reason;
  if (read(doc.root(), ctx, reason)) return true;
  codec::SpellDataError(ctx, reason, "the file");
  error = name.empty() ? std::move(reason) : name + ": " + reason;
  return false;
}

bool ReadDataFile(const std::filesystem::path& file, const DataRootReader& read, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  std::string text;
  if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file that did not open stops here, rather than being parsed as empty text.
  if (!in && !in.eof()) {
    error = file.string() + ": cannot be read";
    return false;
  }
  return ReadDataText(text, file.string(), read, error);
}

}  // namespace engine
