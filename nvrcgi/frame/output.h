// Answers and the CGI debug log.
#pragma once

// kind 0: text/plain header, 1: application/json header, other: no header;
// then the text, flushed.  -1 (nothing printed) when text is missing.
int cgi_output(int kind, const char *text);
// The fixed error answer: kind 0 "CGI ERROR" as text, kind 1
// {status:"CGI ERROR"} as JSON (the key is unquoted; clients match it
// literally), other kinds nothing.
int cgi_error(int kind);
// Appends one "[halvo debug] ..." line to "/mnt/nand/cgi_log.txt".
int cgi_log(const char *source, int line, const char *function, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
