# The files that ship beside the two programs: the music (which the game reads from its own
# folder) and the two texts. They are copied next to the built programs, so a built game plays
# its music and a built setup program finds the complete file set it installs, and they are
# installed with the programs into one flat folder, the layout the setup program copies from
# (and, once installed, carries inside itself):
#
#   cmake --install build/release --prefix out/package      (scripts/package.sh does this)

set(VELLMORA_ASSET_FILES music1.mp3 music2.mp3 music3.mp3 README.txt LICENSE.txt)

# Where the build puts the programs (a multi-config generator adds the configuration's folder).
if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
  set(VELLMORA_PROGRAM_DIR "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
else()
  set(VELLMORA_PROGRAM_DIR "${PROJECT_BINARY_DIR}")
endif()
get_property(vellmora_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(vellmora_multi_config)
  string(APPEND VELLMORA_PROGRAM_DIR "/$<CONFIG>")
endif()

# An install without a prefix fills the package folder, never /usr/local: the file set is flat.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX "${PROJECT_SOURCE_DIR}/out/package" CACHE PATH "Install folder" FORCE)
endif()

set(vellmora_programs "")
foreach(program Vellmora Vellmora-setup)
  if(TARGET ${program})
    list(APPEND vellmora_programs ${program})
  endif()
endforeach()

if(vellmora_programs)
  set(copied "")
  foreach(name IN LISTS VELLMORA_ASSET_FILES)
    set(source "${PROJECT_SOURCE_DIR}/assets/${name}")
    # `copy` (not copy_if_different) gives the copy a fresh time, so it is up to date for Ninja.
    add_custom_command(OUTPUT "${VELLMORA_PROGRAM_DIR}/${name}"
      COMMAND "${CMAKE_COMMAND}" -E copy "${source}" "${VELLMORA_PROGRAM_DIR}/${name}"
      DEPENDS "${source}" COMMENT "Copying ${name} beside the programs" VERBATIM)
    list(APPEND copied "${VELLMORA_PROGRAM_DIR}/${name}")
  endforeach()
  add_custom_target(vellmora_assets ALL DEPENDS ${copied})
  foreach(program IN LISTS vellmora_programs)
    add_dependencies(${program} vellmora_assets)
  endforeach()

  install(TARGETS ${vellmora_programs} RUNTIME DESTINATION .)
  list(TRANSFORM VELLMORA_ASSET_FILES PREPEND "${PROJECT_SOURCE_DIR}/assets/" OUTPUT_VARIABLE asset_paths)
  install(FILES ${asset_paths} DESTINATION .)

  # Windows ships the SDL libraries beside the game ("SDL2.dll", "SDL2_ttf.dll"): copied next
  # to the built game and installed with it, when they are shared libraries.
  if(WIN32 AND TARGET Vellmora)
    foreach(library SDL2::SDL2 SDL2_ttf::SDL2_ttf)
      get_target_property(type ${library} TYPE)
      if(type STREQUAL "SHARED_LIBRARY")
        add_custom_command(TARGET Vellmora POST_BUILD
          COMMAND "${CMAKE_COMMAND}" -E copy_if_different "$<TARGET_FILE:${library}>" "$<TARGET_FILE_DIR:Vellmora>"
          VERBATIM)
        install(FILES "$<TARGET_FILE:${library}>" DESTINATION .)
      endif()
    endforeach()
  endif()

  # A release setup program carries the file set it installs, so that it installs from wherever
  # it lies alone (the update's download in the temporary folder, a file taken out of a zip).
  # Once everything above is in the install folder (the programs stripped under --strip), the
  # packing tool rewrites the installed setup program to carry exactly the files beside it.
  if(TARGET Vellmora AND TARGET Vellmora-setup AND VELLMORA_PACK_SETUP)
    if(WIN32)
      set(file_set windows)
    else()
      set(file_set posix)
    endif()
    install(CODE "
      execute_process(COMMAND [==[${VELLMORA_PACK_SETUP}]==] ${file_set}
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\" [==[$<TARGET_FILE_NAME:Vellmora-setup>]==]
        RESULT_VARIABLE packed)
      if(NOT packed EQUAL 0)
        message(FATAL_ERROR \"The setup program could not be packed with its file set\")
      endif()
      message(STATUS \"Packed the file set into $<TARGET_FILE_NAME:Vellmora-setup>\")")
  endif()
endif()
