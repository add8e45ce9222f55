// What counts as one caller: an IPv4 address, or an IPv6 address's /64
// network (one site, however many addresses it takes from it). Sessions and
// log lines are limited per caller.
#ifndef TALLYFORM_RECEIVER_PEER_ADDRESS_H
#define TALLYFORM_RECEIVER_PEER_ADDRESS_H

#include <string>

#include <asio/ip/address.hpp>

// "127.0.0.2", "2001:db8:1:2::/64"; an IPv4 address mapped into IPv6 is the
// IPv4 address.
std::string CallerKey(const asio::ip::address& address);

#endif
