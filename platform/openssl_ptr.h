// Owners of OpenSSL objects: freed with their own call when the owner goes.
// Header only; the user links libcrypto.
#pragma once

#include <memory>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

template <typename T, void (*Free)(T *)>
struct openssl_free {
    void operator()(T *object) const { Free(object); }
};

using bio_ptr = std::unique_ptr<BIO, openssl_free<BIO, BIO_free_all>>;
using x509_ptr = std::unique_ptr<X509, openssl_free<X509, X509_free>>;
using x509_req_ptr = std::unique_ptr<X509_REQ, openssl_free<X509_REQ, X509_REQ_free>>;
using pkey_ptr = std::unique_ptr<EVP_PKEY, openssl_free<EVP_PKEY, EVP_PKEY_free>>;
using pkey_ctx_ptr = std::unique_ptr<EVP_PKEY_CTX, openssl_free<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using cipher_ctx_ptr = std::unique_ptr<EVP_CIPHER_CTX, openssl_free<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
