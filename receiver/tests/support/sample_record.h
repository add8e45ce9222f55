// Record lines for the tests: a sound registration and ways to spoil it.
#ifndef TALLYFORM_RECEIVER_TESTS_SAMPLE_RECORD_H
#define TALLYFORM_RECEIVER_TESTS_SAMPLE_RECORD_H

#include <string>
#include <vector>

// The fields of a sound registration of product "DMO" (product code
// "TF1DMO"), as many as the record line has; tag goes into the last name so
// that records differ.
std::vector<std::string> SampleFields(const std::string& tag = "");

// Fields joined by tabs, ended by CR LF.
std::string JoinRecord(const std::vector<std::string>& fields);

std::string SampleRecord(const std::string& tag = "");

#endif
