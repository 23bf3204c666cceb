# The browser build, included by the top CMakeLists.txt after the portable layers (platform, engine,
# Scripts, scene, headless). It adds the services that need no system library, the app's session
# and scripting, and links the module the page loads: grainline.js and grainline.wasm, with the
# sounds packed beside them in grainline.data.

# services/: all but those on SQLite, simdjson, the interface list and the folder lock.
file(GLOB WEB_SERVICE_SOURCES CONFIGURE_DEPENDS services/*.cpp)
list(FILTER WEB_SERVICE_SOURCES EXCLUDE REGEX
     ".*/(SqlitePreferenceStore|SaveCodec|SaveCodecBaseline|InterfaceReachability|DataFolderClaim)\\.cpp$")
add_library(grainline_services STATIC ${WEB_SERVICE_SOURCES})
target_include_directories(grainline_services PRIVATE ${GRAINLINE_LAYER_ROOTS}/services)
# As in the native build, the local stand-ins for the ads and dialogs draw with the engine's scene model.
target_link_libraries(grainline_services PUBLIC grainline_platform grainline_engine PRIVATE nlohmann_json::nlohmann_json)

# backends/web/: the painter's command list and Web Audio (the page's JavaScript is linked below).
add_library(grainline_web_backend STATIC backends/web/WebAudio.cpp backends/web/WebCanvas.cpp)
target_include_directories(grainline_web_backend PRIVATE ${GRAINLINE_LAYER_ROOTS}/backends)
target_link_libraries(grainline_web_backend PUBLIC grainline_engine)

# app/: the session, the scripts and the dump; the command line and the window stay native.
add_library(grainline_app STATIC
            app/FrameTimes.cpp app/GameRecordings.cpp app/GameSession.cpp app/Replay.cpp app/ReplayPlayer.cpp app/Script.cpp app/ScriptRunner.cpp app/SessionInput.cpp
            app/StateDump.cpp app/WebStores.cpp)
set_source_files_properties(app/Replay.cpp PROPERTIES COMPILE_DEFINITIONS GRAINLINE_VERSION="${PROJECT_VERSION}")
target_include_directories(grainline_app PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(grainline_app PUBLIC grainline_scene grainline_headless grainline_web_backend grainline_services grainline_engine
                      nlohmann_json::nlohmann_json)

set(GRAINLINE_WEB_EXPORTS
    _grainline_start _grainline_frame _grainline_pause _grainline_focus _grainline_quit _grainline_dump
    _grainline_frame_rate _grainline_touch _grainline_press _grainline_flush _grainline_prefs
    _grainline_world_to_screen _grainline_draw _grainline_following _grainline_cell_pixels _grainline_draw_commands _grainline_draw_texts
    _grainline_picture_pixels _grainline_sound_resume _grainline_sound_state _grainline_button_at
    _grainline_permission_pending _grainline_permission_answer _grainline_best_replay_path _grainline_watch_file _grainline_shown
    _grainline_key _grainline_key_enter _grainline_key_leave _grainline_key_focus
    _malloc _free)
string(REPLACE ";" "," GRAINLINE_WEB_EXPORTS "${GRAINLINE_WEB_EXPORTS}")

add_executable(grainline_web app/WebMain.cpp)
set_target_properties(grainline_web PROPERTIES OUTPUT_NAME grainline SUFFIX .js)
target_link_libraries(grainline_web PRIVATE grainline_app)
target_link_options(grainline_web PRIVATE
    --no-entry
    -sMODULARIZE=1 -sEXPORT_NAME=Grainline
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
    -sENVIRONMENT=web,worker,node
    "-sEXPORTED_FUNCTIONS=[${GRAINLINE_WEB_EXPORTS}]"
    "-sEXPORTED_RUNTIME_METHODS=[ccall,cwrap,FS,UTF8ToString]"
    -lidbfs.js
    --js-library ${CMAKE_CURRENT_SOURCE_DIR}/backends/web/grainline.js
    --preload-file ${CMAKE_CURRENT_SOURCE_DIR}/assets/sounds@/assets/sounds)
set_property(TARGET grainline_web APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/backends/web/grainline.js)
