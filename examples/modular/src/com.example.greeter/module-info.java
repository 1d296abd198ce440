module com.example.greeter {
    exports com.example.greeter;
}
