# engine_module(name [DEPS module...] [LIBS target...] [PRIVATE_LIBS target...])
# Builds src/engine/<name>/*.cpp into slowshot_engine_<name>. A module sees the headers of the modules
# it names in DEPS and nothing else of the engine.
#
# game_module(name [DEPS floor...])
# Builds src/game/<name>/*.cpp into slowshot_game_<name>, a floor of the game layer on the whole engine. A
# floor may include the floors it names in DEPS (and what they name).
#
# scripts/check-includes holds every #include of src/ to these DEPS and fails on one that runs the wrong
# way.
function(slowshot_module layer name)
  cmake_parse_arguments(M "" "" "DEPS;LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${layer}/${name}/*.cpp)
  set(target slowshot_${layer}_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR}/src)
  foreach(dep IN LISTS M_DEPS)
    target_link_libraries(${target} ${scope} slowshot_${layer}_${dep})
  endforeach()
  if(M_LIBS)
    target_link_libraries(${target} ${scope} ${M_LIBS})
  endif()
  if(M_PRIVATE_LIBS AND sources)
    target_link_libraries(${target} PRIVATE ${M_PRIVATE_LIBS})
  endif()
endfunction()

set(SLOWSHOT_ENGINE_MODULES "" CACHE INTERNAL "")
function(engine_module name)
  slowshot_module(engine ${name} ${ARGN})
  set(SLOWSHOT_ENGINE_MODULES ${SLOWSHOT_ENGINE_MODULES} slowshot_engine_${name} CACHE INTERNAL "")
endfunction()

function(game_module name)
  slowshot_module(game ${name} LIBS slowshot_engine ${ARGN})
endfunction()

# One test executable per folder of tests/: tests/engine/core/*.cpp -> test_engine_core, linked with
# the engine module of the same name (or the game library), plus tests/support.
function(slowshot_tests)
  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*.cpp)
  set(dirs "")
  foreach(src IN LISTS test_sources)
    get_filename_component(dir ${src} DIRECTORY)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${dir})
    # The end-to-end tests start the executable as a process, and the sweep tool plays in forked copies of
    # itself: neither can run in a web page.
    if(EMSCRIPTEN AND rel MATCHES "^(e2e|tools)")
      continue()
    endif()
    if(NOT rel MATCHES "^support")
      list(APPEND dirs ${rel})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  file(GLOB support_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
  # What stands on the game (tests/support/game: the real scene) is built once and serves the test programs
  # that link the game; the engine's programs never see it.
  file(GLOB game_support_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/game/*.cpp)
  add_library(slowshot_test_support_game STATIC ${game_support_sources})
  target_include_directories(slowshot_test_support_game PUBLIC ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(slowshot_test_support_game PUBLIC slowshot_game GTest::gtest)
  target_compile_definitions(slowshot_test_support_game PRIVATE
    SLOWSHOT_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content"
    SLOWSHOT_GENERATED_CONTENT_DIR="${PROJECT_BINARY_DIR}/generated")
  foreach(rel IN LISTS dirs)
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${rel}/*.cpp)
    string(REPLACE "/" "_" name ${rel})
    set(target test_${name})
    add_executable(${target} ${sources} ${support_sources})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
    if(rel MATCHES "^engine/([a-z]+)")
      target_link_libraries(${target} PRIVATE slowshot_engine_${CMAKE_MATCH_1})
    elseif(rel MATCHES "^tools/sweeps")
      target_link_libraries(${target} PRIVATE slowshot_sweeps)
    elseif(rel MATCHES "^app")
      target_link_libraries(${target} PRIVATE slowshot_app)
    else()
      target_link_libraries(${target} PRIVATE slowshot_game)
    endif()
    if(NOT rel MATCHES "^engine/")
      target_link_libraries(${target} PRIVATE slowshot_test_support_game)
    endif()
    target_link_libraries(${target} PRIVATE GTest::gtest_main GTest::gmock Threads::Threads)
    target_compile_definitions(${target} PRIVATE
      SLOWSHOT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      SLOWSHOT_CONTENT_DIR="${PROJECT_SOURCE_DIR}/content"
      SLOWSHOT_BINARY_DIR="${PROJECT_BINARY_DIR}"
      SLOWSHOT_GENERATED_CONTENT_DIR="${PROJECT_BINARY_DIR}/generated")
    if(rel MATCHES "^e2e")
      add_dependencies(${target} slowshot)
      target_compile_definitions(${target} PRIVATE SLOWSHOT_EXE="$<TARGET_FILE:slowshot>")
    endif()
    if(EMSCRIPTEN)
      slowshot_web_test(${target})
    else()
      gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
    endif()
  endforeach()
endfunction()
