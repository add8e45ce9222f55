// The product part of the registration record that product.ini beside the
// module gives, and the defaults for what it does not name.
#ifndef TALLYFORM_RECORD_PRODUCT_CONFIG_H
#define TALLYFORM_RECORD_PRODUCT_CONFIG_H

#include "record/reg_record.h"

// The maker's postal address, fax and toll-free registration numbers that
// apply when product.ini does not name them.
struct ProductInfo {
    const char* productId;
    const char* productName;
    const char* regFile;
    const char* faxNumber;
    const char* regNumber;
    const char* address1;
    const char* address2;
};
extern const ProductInfo DefaultProductInfo;

// Reads the seven keys of section "Product Info" at productIniPath; a missing
// file, section or key gives the default. Returns 1.
int ReadProductConfig(RegRecord* record);

#endif
