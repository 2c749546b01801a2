# dd_add_resources(TARGET SCRIPT.rc)
# Compiles the resource script into a C++ source in the build folder and adds it to the target,
# whose resources then register under the target's own module handle when it loads. The script's
# headers and images are tracked through the compiler's dependency file.
function(dd_add_resources target script)
  get_filename_component(script_path "${script}" ABSOLUTE)
  get_filename_component(script_name "${script}" NAME_WE)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_${script_name}_resources.cpp")
  set(depfile "${CMAKE_CURRENT_BINARY_DIR}/${target}_${script_name}_resources.d")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND dd_rc "${script_path}" -o "${output}" --depfile "${depfile}"
    DEPENDS dd_rc "${script_path}"
    DEPFILE "${depfile}"
    COMMENT "Compiling resources ${script}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
