// The start-up step that gives every pattern of the name and line lists its matcher, and the
// start-up check of the patterns that will be matched as regular expressions.
#pragma once

// Visits the line list, the base-folder list, the search list and the exclusion list, each in
// order: a pattern that begins with "::" loses the prefix and gets regex_match; every other
// pattern gets the default name matcher. Runs once, after the options are read.
void assign_matchers();

// Under /R or /R:*, checks every pattern of the exclusion and of the search list (a leading "^"
// skipped) and ends the run through the usage error "%s invalid regular pattern: '%s'" at the
// first malformed one. Without regular-expression mode it checks nothing.
void validate_regex_patterns();
