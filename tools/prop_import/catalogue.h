// The prop catalogue: content/props/*.json, one file per use (kitchen.json,
// skins.json...), each {"props": [entry, ...]}. An entry names one prop:
//
//   {"name": "CoffeeCup", "archive": "BlendSwap-CC-0",
//    "model": "blendswap-cc-0/coffeeCup/coffeeCup.obj", "category": "Kitchen",
//    "size": [0.10, 0.10, 0.043], "triangles": 1500,
//    "licence": "CC0", "creator": "Reduno"}
//
// "size" is width (x), depth (z) and height (y) in metres; "triangles" is the
// budget the model is simplified to. Optional: "label" (the name players
// read: "Coffee cup"; by default the name's words), "icon" (the picture
// inside the archive; by default the one its furniture catalogue gives).
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace props {

struct PropEntry {
  std::string name;      // PascalCase: "CoffeeCup"
  std::string label;     // "Coffee cup"
  std::string archive;   // the archive's name without ".sh3f"
  std::string model;     // the OBJ inside the archive
  std::string icon;      // the icon inside the archive; empty: from the archive's catalogue
  std::string category;
  std::array<float, 3> size{};  // width, depth, height, in metres
  int triangles = 0;
  std::string licence;
  std::string creator;
  std::string file;  // the catalogue file it came from
  std::string source;  // the entry's JSON text, for the import stamp
};

struct Catalogue {
  std::vector<PropEntry> props;
  std::vector<std::string> errors;  // one line each: file, entry and reason
};

// Reads every *.json in `dir`, in name order. Entries with a missing or bad
// field, or a name used before, are left out with an error.
Catalogue ReadCatalogue(const std::filesystem::path& dir);

// "CoffeeCup" -> "Coffee cup".
std::string LabelOf(const std::string& name);

// True for licences that ask for credit (every one but CC0).
bool NeedsCredit(const std::string& licence);

}  // namespace props
