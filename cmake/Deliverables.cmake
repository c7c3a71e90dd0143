# The twelve deliverables: one program, each bound to the automation library of one
# CAD release family (the row of links' release table named by ZENDAVO_RELEASE).
set(ZENDAVO_RELEASES
  acad2007-64 acad2007-32 acad2010-32 acad2010-64 acad2013-64 acad2014-32
  acad2015-32 acad2015-64 acad2017-64 acad2018-32 acad2018-64 acad2019-64)

foreach(release IN LISTS ZENDAVO_RELEASES)
  add_executable(zendavo-${release} ${PROJECT_SOURCE_DIR}/app/main.cpp)
  target_compile_definitions(zendavo-${release} PRIVATE ZENDAVO_RELEASE="${release}")
  target_link_libraries(zendavo-${release} PRIVATE zd_app)
endforeach()
