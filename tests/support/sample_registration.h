// One fully filled registration, as the screens and the survey leave it,
// for the tests of the two delivery writers.
#ifndef TALLYFORM_TESTS_SAMPLE_REGISTRATION_H
#define TALLYFORM_TESTS_SAMPLE_REGISTRATION_H

#include "record/reg_record.h"

// Fills every field that either writer reads (the work-file paths
// excepted):
//   product     codePrefix "TF", productId "BRW", productName "Ironclad Harbour"
//   header      address1 "P.O. Box 77", address2 "Lakeview, OR 97630",
//               faxNumber "(541) 555-0199"
//   user        Ada Quill, "12 Harbour Road", "Port Ellen", "OR", "97555-0101",
//               "USA", "ada@quill.example", "5035550188", age "34"
//   answers     gender "02" (female), extraChoice "03", extraAnswer "Weekends",
//               purchaseDate "03/15/95", purchasePlace "02" (mail order),
//               lanServices "01", onlineServices "CompuServe", mailingList "02"
//   hardware    80486 / Present / VGA / "1024 KB", disks "C (540)",
//               other drives "D (CD)", sound card "04", mouse "PS/2",
//               system "DOS 6.22", versions "5.00" and "3.11", included
//   configCode  "XX3161120611" (positions 1 and 2 still 'X')
void FillSampleRegistration(RegRecord* record);

#endif
