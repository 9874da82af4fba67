# The web build (Emscripten, through scripts/web). Included after the libraries are found and before any of
# our targets exists, so that every target of ours gets the same code generation; the site itself is
# assembled by slowshot_web_site() at the end.

# The content loader reports bad files with exceptions. WebAssembly's own exceptions start the game in about
# two thirds of the time JavaScript-based ones take (every call that may throw goes through JavaScript
# there); they cannot be combined with ASYNCIFY, which the browser's frame loop makes unnecessary.
add_compile_options(-fwasm-exceptions)
# libc++ 13 has only <experimental/coroutine> (engine/core/Coroutine.h), which clang 14 warns about.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# SDL2 built by hand calls two runtime functions that only Emscripten's own port asks for (a file, since
# their names start with "$", which no build tool passes through unharmed).
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/library-funcs.json)
# The libraries are installed in the toolchain's own sysroot, whose headers the compiler searches anyway;
# naming them again with -isystem would put them before libc++'s own and break it.
list(APPEND CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES ${EMSCRIPTEN_SYSROOT}/include)
list(APPEND CMAKE_C_IMPLICIT_INCLUDE_DIRECTORIES ${EMSCRIPTEN_SYSROOT}/include)

# The self-built static libraries export only their -static targets.
foreach(lib IN ITEMS SDL2_mixer SDL2_ttf SDL2_image)
  if(TARGET ${lib}::${lib}-static AND NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} ALIAS ${lib}::${lib}-static)
  endif()
endforeach()

set(SLOWSHOT_WEB_DIR ${PROJECT_SOURCE_DIR}/web)

# A test program under Node: the real file system, one run of the whole program (a Node start per test case
# would cost more than the tests). Cases that cannot run there are listed with their reason in
# web/skipped-tests.txt and filtered out by name.
function(slowshot_web_test target)
  target_link_options(${target} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1)
  file(STRINGS ${SLOWSHOT_WEB_DIR}/skipped-tests.txt lines REGEX "^[^#]")
  set(skipped "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^[^ ]+" name "${line}")
    list(APPEND skipped ${name})
  endforeach()
  list(JOIN skipped ":" filter)
  add_test(NAME ${target} COMMAND ${target} --gtest_filter=*-${filter} --gtest_brief=1)
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
endfunction()

# The browser's game: our own page around the wasm, its preloaded data, the clip synthesizer for the
# first start, the manifest, icons and the service worker, all in build/web/site.
function(slowshot_web_site)
  set(site ${PROJECT_BINARY_DIR}/site)
  set(fonts ${PROJECT_BINARY_DIR}/fonts)
  target_sources(slowshot PRIVATE ${PROJECT_SOURCE_DIR}/src/app/WebMain.cpp)
  target_link_options(slowshot PRIVATE
    -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -lidbfs.js -sMIN_WEBGL_VERSION=1
    "-sEXPORTED_RUNTIME_METHODS=[\"callMain\",\"FS\",\"IDBFS\"]"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
    "SHELL:--exclude-file *.py"
    "SHELL:--preload-file ${fonts}@/usr/share/fonts/truetype/dejavu")
  set_target_properties(slowshot PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${site})

  # The clips are synthesized in the page at the first start (they are 12 MB of WAV that does not compress):
  # the synthesizer, built once more for a worker without the real file system.
  add_executable(clipsynth_web ${PROJECT_SOURCE_DIR}/tools/clipsynth/main.cpp
    ${PROJECT_SOURCE_DIR}/tools/clipsynth/Effects.cpp ${PROJECT_SOURCE_DIR}/tools/clipsynth/Music.cpp
    ${PROJECT_SOURCE_DIR}/tools/clipsynth/Wav.cpp)
  target_link_options(clipsynth_web PRIVATE -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sENVIRONMENT=worker
    -sMODULARIZE=1 -sEXPORT_NAME=ClipSynth "-sEXPORTED_RUNTIME_METHODS=[\"callMain\",\"FS\"]")
  set_target_properties(clipsynth_web PROPERTIES OUTPUT_NAME clipsynth SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${site})

  # DejaVu Sans cut down to the characters the game can show.
  find_program(PYFTSUBSET pyftsubset REQUIRED)
  set(font_files "")
  foreach(face IN ITEMS DejaVuSans DejaVuSans-Bold)
    add_custom_command(OUTPUT ${fonts}/${face}.ttf
      COMMAND ${CMAKE_COMMAND} -E make_directory ${fonts}
      COMMAND ${PYFTSUBSET} /usr/share/fonts/truetype/dejavu/${face}.ttf --output-file=${fonts}/${face}.ttf
        --unicodes=U+0020-007E,U+00A0-017F,U+2013-2026,U+2190-2193,U+2212,U+00D7 --layout-features=kern
      DEPENDS /usr/share/fonts/truetype/dejavu/${face}.ttf VERBATIM)
    list(APPEND font_files ${fonts}/${face}.ttf)
  endforeach()
  add_custom_target(slowshot_web_fonts DEPENDS ${font_files})
  add_dependencies(slowshot slowshot_web_fonts)

  file(GLOB page_files CONFIGURE_DEPENDS ${SLOWSHOT_WEB_DIR}/site/*)
  add_custom_target(slowshot_site
    COMMAND python3 ${SLOWSHOT_WEB_DIR}/assemble.py ${SLOWSHOT_WEB_DIR}/site ${site}
    DEPENDS slowshot clipsynth_web ${page_files} ${SLOWSHOT_WEB_DIR}/assemble.py
    COMMENT "Assembling the web site in ${site}" VERBATIM)
endfunction()
