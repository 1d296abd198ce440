module com.acme.util {
    exports com.acme.util;
}
