module com.acme.app {
    requires com.acme.util;
    requires java.management;
}
