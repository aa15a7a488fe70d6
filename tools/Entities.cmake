# qos_entities(TARGET LIBNAME PREFIX dir SCHEMAS file... [USES otherLib...])
#
# Generates the entity classes of the type library LIBNAME from its schemas
# at build time into ${CMAKE_BINARY_DIR}/gen/<LIBNAME>:
# - one header per schema, at the schema's path from the project root with
#   `.schema` replaced by `Entities.h` (model/Qos/Config.schema gives
#   "model/Qos/ConfigEntities.h"), so that the path names the layer;
# - <PREFIX>/<LIBNAME>Entities.h, the umbrella header that includes every
#   schema's header (and those of the USES libraries);
# - one <PREFIX>/<LIBNAME>Entities_<schema>.cpp per schema and their private
#   helper header.
# The sources go into TARGET; the library's own gen folder goes into
# TARGET's PUBLIC include directories, so that only TARGET and what links it
# see the generated headers.
#
# Each library's schemas are recorded in global properties, so that a later
# library can USES it: its types may then serve as bases, nested and
# referenced types. A used library must be declared before its users.

set(QOS_ENTITIES_TOOLS ${CMAKE_CURRENT_LIST_DIR})

function(qos_entities target lib)
  cmake_parse_arguments(E "" "PREFIX" "SCHEMAS;USES" ${ARGN})
  if(NOT E_SCHEMAS)
    message(FATAL_ERROR "qos_entities(${target} ${lib}): no SCHEMAS")
  endif()
  get_property(defined GLOBAL PROPERTY QOS_ENTITIES_${lib}_SCHEMAS SET)
  if(defined)
    message(FATAL_ERROR "qos_entities: the entity library ${lib} is declared twice")
  endif()

  if(NOT E_PREFIX)
    message(FATAL_ERROR "qos_entities(${target} ${lib}): no PREFIX")
  endif()
  set(genroot ${CMAKE_BINARY_DIR}/gen/${lib})
  set(gen ${genroot}/${E_PREFIX})
  set(header ${gen}/${lib}Entities.h)
  set(impl ${gen}/${lib}EntitiesImpl.h)
  set(stamp ${gen}/${lib}Entities.stamp)
  file(GLOB tools ${QOS_ENTITIES_TOOLS}/*.py)
  set(args --lib ${lib} --header ${header} --impl ${impl})
  set(deps ${tools})
  set(schemas)
  set(includes)
  set(headers)
  set(sources)
  foreach(schema IN LISTS E_SCHEMAS)
    get_filename_component(schema ${schema} ABSOLUTE)
    get_filename_component(stem ${schema} NAME_WE)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${schema})
    get_filename_component(reldir ${rel} DIRECTORY)
    set(include ${reldir}/${stem}Entities.h)
    if(include STREQUAL "${E_PREFIX}/${lib}Entities.h")
      message(FATAL_ERROR "qos_entities(${lib}): the header of ${rel} would be the umbrella"
                          " header ${include}; rename the schema")
    endif()
    # Two schemas of one stem (in different folders) get numbered sources.
    set(cpp ${gen}/${lib}Entities_${stem}.cpp)
    set(n 2)
    while(cpp IN_LIST sources)
      set(cpp ${gen}/${lib}Entities_${stem}${n}.cpp)
      math(EXPR n "${n} + 1")
    endwhile()
    list(APPEND schemas ${schema})
    list(APPEND includes ${include})
    list(APPEND headers ${genroot}/${include})
    list(APPEND sources ${cpp})
    list(APPEND args --schema ${schema} ${genroot}/${include} ${include} ${cpp})
    list(APPEND deps ${schema})
  endforeach()

  # The generator needs every library reachable through USES to know the
  # levels and creation arguments of their types.
  set(reach)
  set(direct)
  foreach(used IN LISTS E_USES)
    get_property(known GLOBAL PROPERTY QOS_ENTITIES_${used}_SCHEMAS SET)
    if(NOT known)
      message(WARNING "qos_entities(${lib}): USES ${used}, which has no schemas (yet); ignored")
      continue()
    endif()
    get_property(closure GLOBAL PROPERTY QOS_ENTITIES_${used}_REACH)
    list(APPEND reach ${closure} ${used})
    list(APPEND direct ${used})
    get_property(used_header GLOBAL PROPERTY QOS_ENTITIES_${used}_HEADER)
    list(APPEND args --include-lib ${used_header})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  foreach(used IN LISTS reach)
    get_property(used_schemas GLOBAL PROPERTY QOS_ENTITIES_${used}_SCHEMAS)
    get_property(used_includes GLOBAL PROPERTY QOS_ENTITIES_${used}_INCLUDES)
    foreach(schema used_include IN ZIP_LISTS used_schemas used_includes)
      list(APPEND args --use ${used} ${schema} ${used_include})
      list(APPEND deps ${schema})
    endforeach()
  endforeach()

  add_custom_command(
    OUTPUT ${stamp}
    BYPRODUCTS ${header} ${impl} ${headers} ${sources}
    COMMAND ${Python3_EXECUTABLE} ${QOS_ENTITIES_TOOLS}/gen_entities.py ${args}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${deps}
    COMMENT "Generating the ${lib} entity classes"
    VERBATIM)
  add_custom_target(${lib}Entities DEPENDS ${stamp})

  target_sources(${target} PRIVATE ${sources})
  target_include_directories(${target} PUBLIC ${genroot})
  add_dependencies(${target} ${lib}Entities)
  foreach(used IN LISTS direct)
    add_dependencies(${target} ${used}Entities)
  endforeach()

  set_property(GLOBAL PROPERTY QOS_ENTITIES_${lib}_SCHEMAS ${schemas})
  set_property(GLOBAL PROPERTY QOS_ENTITIES_${lib}_INCLUDES ${includes})
  set_property(GLOBAL PROPERTY QOS_ENTITIES_${lib}_REACH ${reach})
  set_property(GLOBAL PROPERTY QOS_ENTITIES_${lib}_HEADER ${E_PREFIX}/${lib}Entities.h)
endfunction()
