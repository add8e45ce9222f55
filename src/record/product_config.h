// The product part of the registration record that product.ini beside the
// module gives, and the defaults for what it does not name.
#ifndef TALLYFORM_RECORD_PRODUCT_CONFIG_H
#define TALLYFORM_RECORD_PRODUCT_CONFIG_H

#include "record/reg_record.h"

// The seven values of section "Product Info": the product's id and name, the
// registration file, and the maker's fax and toll-free registration numbers
// and postal address.
struct ProductInfo {
    const char* productId;
    const char* productName;
    const char* regFile;
    const char* faxNumber;
    const char* regNumber;
    const char* address1;
    const char* address2;
};
// Those that apply when product.ini does not name them.
extern const ProductInfo DefaultProductInfo;

// Reads the seven keys of section "Product Info" at productIniPath; a missing
// file, section or key gives the default. Then "Maker Name" and "Maker
// Capitals", which replace the maker's built-in name (makerName, loaded
// before) and its capitals form where they are given. Returns 1.
int ReadProductConfig(RegRecord* record);

#endif
