# The hidden-object levels: each description in content/levels/ becomes a
# scene in the generated content folder (tools/level_author.py,
# docs/levels.md), found on the content search path as scenes/<Name>.json.
if(NOT DEFINED KNK_GENERATED_DIR)
  set(KNK_GENERATED_DIR "${CMAKE_BINARY_DIR}/content-gen")
endif()
file(GLOB KNK_LEVEL_DESCRIPTIONS CONFIGURE_DEPENDS "${KNK_CONTENT_DIR}/levels/*.json")
file(GLOB KNK_LEVEL_CATALOGUE CONFIGURE_DEPENDS "${KNK_CONTENT_DIR}/props/*.json")
set(KNK_LEVEL_SCENES "")
foreach(desc IN LISTS KNK_LEVEL_DESCRIPTIONS)
  get_filename_component(name "${desc}" NAME_WE)
  list(APPEND KNK_LEVEL_SCENES "${KNK_GENERATED_DIR}/scenes/${name}.json")
endforeach()
add_custom_command(
  OUTPUT ${KNK_LEVEL_SCENES} "${KNK_GENERATED_DIR}/levels-report.json"
  COMMAND Python3::Interpreter "${CMAKE_CURRENT_SOURCE_DIR}/level_author.py"
          --props "${KNK_CONTENT_DIR}/props" --out "${KNK_GENERATED_DIR}/scenes"
          --report "${KNK_GENERATED_DIR}/levels-report.json" ${KNK_LEVEL_DESCRIPTIONS}
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/level_author.py" "${CMAKE_CURRENT_SOURCE_DIR}/level_bombs.py" ${KNK_LEVEL_DESCRIPTIONS} ${KNK_LEVEL_CATALOGUE}
  COMMENT "Laying out the levels"
  VERBATIM)
add_custom_target(knk_levels ALL DEPENDS ${KNK_LEVEL_SCENES})
