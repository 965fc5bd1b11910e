# Joins the page's stylesheets into one file, in the order given:
#   cmake -DOUTPUT=FILE -DINPUTS="a.css;b.css" -P join_styles.cmake
file(WRITE "${OUTPUT}.part" "")
foreach(input IN LISTS INPUTS)
  file(READ "${input}" text)
  file(APPEND "${OUTPUT}.part" "${text}")
endforeach()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
