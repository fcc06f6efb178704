# The list of texts the game translates, scanned from the sources at build time and joined with
# seen.txt (texts R3D_TR_MISSLOG caught in play that the scan does not reach), and the check of the
# shipped catalogues against it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TV_TEXT_DIRS game ui services party platform runtime render3d)
set(text_sources)
foreach(dir ${TV_TEXT_DIRS})
  file(GLOB_RECURSE s CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
  list(APPEND text_sources ${s})
endforeach()
set(TV_TEXT_LIST ${CMAKE_BINARY_DIR}/lang/texts.txt)
set(TV_TEXT_PLACES ${CMAKE_BINARY_DIR}/lang/places.txt)
add_custom_command(OUTPUT ${TV_TEXT_LIST}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/lang
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/textlist.py ${TV_TEXT_LIST} ${TV_TEXT_DIRS}
          --extra ${CMAKE_CURRENT_LIST_DIR}/seen.txt --where ${TV_TEXT_PLACES}
  BYPRODUCTS ${TV_TEXT_PLACES}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  DEPENDS ${text_sources} ${CMAKE_CURRENT_LIST_DIR}/textlist.py ${CMAKE_CURRENT_LIST_DIR}/seen.txt
  COMMENT "Listing the texts the game translates")
add_custom_target(text_list ALL DEPENDS ${TV_TEXT_LIST})

add_test(NAME LangCatalogues.CoverPlaceholdersAndFormat
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_catalogues.py ${TV_TEXT_LIST}
          ${PROJECT_SOURCE_DIR}/tools/assetgen/lang ${CMAKE_CURRENT_LIST_DIR}/untranslated.txt
          ${PROJECT_SOURCE_DIR}/tools/assetgen/gen_font.cpp)

add_test(NAME LangTextList.Cases COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/textlist_test.py)

# The language tour of every shipped language, as a player's screens show it: no HUD piece overlaps
# another at either window size, and no text the catalogue left out reads as English (each failure
# names its language). One start-up walks English once and then each language, rather than a start-up
# and an English walk for each of them.
add_test(NAME LangTour.ShippedLanguages COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/tour.sh --check ${CMAKE_BINARY_DIR} de,fr,es,tr)
set_tests_properties(LangTour.ShippedLanguages PROPERTIES LABELS gl RESOURCE_GROUPS "game:1" COST 5000 TIMEOUT 1800)
