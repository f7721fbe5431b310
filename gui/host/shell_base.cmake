# The shell's part without the web engine, built for Linux and Windows alike:
# single instance, window routines, tray, notifications, dialogs, command
# routing, the shell calls and the updater facility, on Qt Core, Gui, Widgets
# and Network only. The web-engine part (shell.cmake, Linux only: Qt WebEngine
# cannot be built with MinGW) links it; so do the shell's tests on both
# systems.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network)
qt_standard_project_setup()

# The web-engine part's sources (and the program's start-up, application.*),
# which shell.cmake builds; every other source of src/shell is this library's.
set(QZ_SHELL_WEB_ENGINE_SOURCES
  src/shell/app_page.cpp src/shell/app_page.h
  src/shell/main_window.cpp src/shell/main_window.h
  src/shell/page_host.cpp src/shell/page_host.h
  src/shell/page_scheme_handler.cpp src/shell/page_scheme_handler.h
  src/shell/scene_graph_choice.cpp src/shell/scene_graph_choice.h
  src/shell/web_engine_setup.cpp src/shell/web_engine_setup.h)
set(QZ_SHELL_STARTUP src/shell/application.cpp src/shell/application.h)
# Notifications: each system's own delivery, chosen here so the shell's code
# asks nothing about the system. Linux posts to the desktop's notification
# service over D-Bus; Windows shows the tray icon's balloon (a toast on
# Windows 10 and 11). The balloon delivery is built on Linux too, so its
# tests run there; the Linux program does not use it.
set(QZ_SHELL_NOTIFY_DBUS src/shell/desktop_notifications.cpp src/shell/desktop_notifications.h)

file(GLOB QZ_SHELL_BASE_SOURCES CONFIGURE_DEPENDS src/shell/*.cpp src/shell/*.h)
foreach(f ${QZ_SHELL_WEB_ENGINE_SOURCES} ${QZ_SHELL_STARTUP} ${QZ_SHELL_NOTIFY_DBUS})
  list(REMOVE_ITEM QZ_SHELL_BASE_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${f})
endforeach()
if(WIN32)
  list(APPEND QZ_SHELL_BASE_SOURCES src/shell/win32/system_notifier.cpp)
else()
  find_package(Qt6 6.4 REQUIRED COMPONENTS DBus)
  list(APPEND QZ_SHELL_BASE_SOURCES ${QZ_SHELL_NOTIFY_DBUS} src/shell/posix/system_notifier.cpp)
endif()
qt_add_library(qz_shell_base STATIC ${QZ_SHELL_BASE_SOURCES})
set_target_properties(qz_shell_base PROPERTIES AUTOMOC ON)
target_link_libraries(qz_shell_base PUBLIC qz_core Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network)
if(NOT WIN32)
  target_link_libraries(qz_shell_base PUBLIC Qt6::DBus)
endif()
qz_warnings(qz_shell_base)
