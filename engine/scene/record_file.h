// Data files read as reflected records: input scripts, the test ads'
// behaviour file, the build list and project.json. They are parsed as scene
// files are and filled through the same field codecs, so that every one of
// them refuses a malformed file with a message of one form: the file, the
// field and the reason.
//
//   content/build.json: "scenes": item 3 must be a string, not an integer
//   ads-sdk.json: "loadSeconds" must be 0 to 3600
//   step 2: "drag": "from" must be [x, y]
//
// Unlike a scene, a data file is read whole or not at all: the first fault
// refuses it. A record declares which fields a file must give and the
// ranges of numbers (`Required`, `Range`, `NotEmpty` in reflector.h).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/reflector.h"

namespace engine {

// Reads `root` of a data file: called with the document's root value and a
// context set up for data files. False with `error` spelled in full.
using DataRootReader = std::function<bool(const JsonIn& root, LoadContext& ctx, std::string& error)>;

// `name` is the file as messages give it; empty: the messages start at the
// field. Invalid JSON is refused with the line and column.
bool ReadDataText(std::string_view text, const std::string& name, const DataRootReader& read, std::string& error);
bool ReadDataFile(const std::filesystem::path& file, const DataRootReader& read, std::string& error);

template <class R>
bool ReadRecordText(std::string_view text, const std::string& name, R& record, std::string& error) {
  return ReadDataText(
      text, name,
      [&record](const JsonIn& root, LoadContext& ctx, std::string& e) {
        return FieldCodec<R>::Read(record, root, ctx, e);
      },
      error);
}

template <class R>
bool ReadRecordFile(const std::filesystem::path& file, R& record, std::string& error) {
  return ReadDataFile(
      file,
      [&record](const JsonIn& root, LoadContext& ctx, std::string& e) {
        return FieldCodec<R>::Read(record, root, ctx, e);
      },
      error);
}

}  // namespace engine
