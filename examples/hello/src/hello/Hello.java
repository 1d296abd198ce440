package hello;

import java.util.Arrays;

// The sample application: says which Java runs it, in which process.
public class Hello {
    public static void main(String[] args) {
        ProcessHandle self = ProcessHandle.current();
        System.out.println("Hello from Java " + System.getProperty("java.version") + " ("
                + System.getProperty("java.vm.name") + ")");
        System.out.println("process " + self.pid() + ": " + self.info().command().orElse("?"));
        System.out.println("arguments " + Arrays.toString(args));
    }
}
